/*
 * Tests the about box and the self-test (version) window. It covers their controls' text and style
 * in reading order, the shared layout checks and how the version label is fitted to its text. It
 * also checks titles, fixed sizes, title-bar buttons and the addresses the about box's buttons
 * open. Menu commands must reuse one instance of each window until it is closed. Each case starts
 * from fresh scripted services set up by ProgramFixture and torn down afterwards.
 */
#include "app/App.h"
#include "flash/FlashScheduler.h"
#include "settings/Settings.h"
#include "support/LayoutChecks.h"
#include "support/ProgramFixture.h"
#include "support/ScriptedServices.h"
#include "support/TestEnv.h"
#include "ui/AboutBox.h"
#include "ui/ControlPanel.h"
#include "ui/LabelFit.h"
#include "ui/MainMenu.h"
#include "ui/SelfTestDialog.h"
#include "ui/WindowKeeper.h"
#include "update/Addresses.h"
#include "update/Version.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

// Every control's words and style, as one comparable row.
struct Control {
    QString text;
    QString family; // empty: the system font
    int pixelSize;  // 0: the system size
    bool bold;
    int alignment; // horizontal alignment; 0 for buttons
    bool wrap;
    // Defaulted equality lets QCOMPARE compare whole lists of rows.
    bool operator==(const Control&) const = default;
};
// Registered so that QFETCH can carry QList<Control> through a data column.
Q_DECLARE_METATYPE(Control)

namespace QTest {
template <> char* toString(const Control& c)
{
    // QTest prints this on a mismatch and frees the returned copy itself, hence qstrdup; an empty
    // family prints as "system".
    return qstrdup(QStringLiteral("\"%1\" %2 %3px bold=%4 align=%5 wrap=%6")
                       .arg(c.text, c.family.isEmpty() ? QStringLiteral("system") : c.family)
                       .arg(c.pixelSize)
                       .arg(c.bold)
                       .arg(c.alignment)
                       .arg(c.wrap)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

static Control describe(QWidget* w)
{
    const QFont font = w->font();
    Control c{};
    // Family and pixel size are recorded only for a font other than the application's, so a
    // control in the system family reports an empty family and size 0 whatever its size.
    if (font.family() != QApplication::font().family()) {
        c.family = font.family();
        c.pixelSize = font.pixelSize();
    }
    c.bold = font.bold();
    if (auto* l = qobject_cast<QLabel*>(w)) {
        c.text = l->text();
        // Only the horizontal bits count: AlignRight | AlignVCenter is recorded as AlignRight.
        c.alignment = int(l->alignment() & Qt::AlignHorizontal_Mask);
        c.wrap = l->wordWrap();
        // Selectability, a text colour other than black and being the default button are appended
        // to the text, so one comparison covers them too.
        if (l->textInteractionFlags() & Qt::TextSelectableByMouse)
            c.text += QStringLiteral(" (selectable)");
        if (l->palette().color(QPalette::WindowText) != Qt::black)
            c.text += QStringLiteral(" (not black)");
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
        c.text = b->text();
        if (b->isDefault())
            c.text += QStringLiteral(" (default)");
    }
    return c;
}

static QWidget* smallWindow(WindowKeeper& windows, const QString& name)
{
    // Any name other than "about box" opens the self-test window.
    return name == QLatin1String("about box") ? static_cast<QWidget*>(windows.openAbout())
                                              : windows.openSelfTest();
}

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void whatTheUserSees_data();
    void whatTheUserSees();
    void versionLabelGrowsOnlyAsNeeded_data();
    void versionLabelGrowsOnlyAsNeeded();
    void windows_data();
    void windows();
    void buttonsOpenAddressesAndKeepBoxOpen();
    void commandsShowSingleInstances();
    void closingDestroysAndNextCommandCreatesAfresh();

private:
    ScriptedServices* m_desktop = nullptr;
    // Declared before m_program so that the temporary home and its environment exist before the
    // fixture is built.
    TestHome m_home;
    ProgramFixture m_program;
};

void TestAbout::init()
{
    m_desktop = &m_program.setup();
    m_program.application().settings().setValues({});
}

void TestAbout::cleanup()
{
    m_program.teardown();
}

// Plain ints, so they fit Control's int alignment field in the rows below.
static const int Left = int(Qt::AlignLeft), Right = int(Qt::AlignRight), Center = int(Qt::AlignHCenter);

void TestAbout::controls_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QList<Control>>("expected");
    const QString arial = QStringLiteral("Arial");
    const QString version = Version::longText();
    const QString credits =
        QStringLiteral("Developed by the Glimmerline authors. Tested by its first users.");
    QTest::newRow("about box") << "about box"
                               << QList<Control>{
                                      {"Glimmerline", arial, 30, true, Center, true},
                                      {"Version:", arial, 12, true, Left, false},
                                      {version, arial, 12, true, Right, false},
                                      {credits, {}, 0, false, Center, true},
                                      {"Email Author", {}, 0, true, 0, false},
                                      {"Visit Web Site", {}, 0, true, 0, false},
                                  };
    // The version window's labels use the system font, while its default button is in Arial 12.
    QTest::newRow("version window") << "version window"
                                    << QList<Control>{
                                           {"Version:", {}, 0, true, Left, false},
                                           {version, {}, 0, true, Right, false},
                                           {"Check for Updates (default)", arial, 12, true, 0, false},
                                       };
}

void TestAbout::controls()
{
    // Read from top to bottom, left to right, as the user reads them.
    QFETCH(QString, window);
    QFETCH(QList<Control>, expected);
    QList<Control> shown;
    // Other kinds of widgets in the window are left out of the comparison.
    for (QWidget* w : LayoutChecks::controls(smallWindow(m_program.windows(), window)))
        if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w))
            shown << describe(w);
    QCOMPARE(shown, expected);
}

void TestAbout::whatTheUserSees_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("check");
    // One row per window and per layout check, named like "about box: <check>".
    for (const char* window : {"about box", "version window"})
        for (const LayoutChecks::Check& check : LayoutChecks::all())
            QTest::addRow("%s: %s", window, check.name) << QString(window) << QString(check.name);
}

void TestAbout::whatTheUserSees()
{
    // The version text comes from the build: its label grows to show it whole, inside the window.
    QFETCH(QString, window);
    QFETCH(QString, check);
    // The version window's overlap check gets one listed exception naming the "Version:" caption,
    // together with its stated reason.
    LayoutChecks::verify(LayoutChecks::run(check, smallWindow(m_program.windows(), window)),
                         {{"version window: no overlaps",
                           {"\"Version:\"", "overlap"},
                           "the caption's frame ends one point inside the version's"}});
}

void TestAbout::versionLabelGrowsOnlyAsNeeded_data()
{
    // A label laid out at 124,40 61x20 in a window 250 wide: it has 126 points up to the edge.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("fits") << "1.0"
                          << "unchanged";
    QTest::newRow("longer") << "10.20.30 x86_64"
                            << "grown";
    QTest::newRow("too long") << "10.20.30 x86_64 with a very long build name"
                              << "at the edge";
}

void TestAbout::versionLabelGrowsOnlyAsNeeded()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QWidget window;
    window.resize(250, 100);
    auto* label = new QLabel(text, &window);
    const QRect laidOut(124, 40, 61, 20);
    label->setGeometry(laidOut);
    const int needed = label->fontMetrics().horizontalAdvance(text);
    // Sorts the row by the width the text needs: under 61 it fits, under 126 (250 - 124) the label
    // can grow, and otherwise it can only reach the window's edge.
    const QString fits = needed < laidOut.width() ? "unchanged" : needed < 126 ? "grown" : "at the edge";
    QCOMPARE(fits, result); // the row's text is of the length it is meant to be
    fitToText(label);
    // Fitting may change only the width; position and height stay as laid out.
    QCOMPARE(label->pos(), laidOut.topLeft());
    QCOMPARE(label->height(), laidOut.height());
    // Grown means at least the needed width with at most 4 points of margin; at the edge means
    // right() == 249, which is x 124 plus width 126, minus one.
    if (result == "unchanged")
        QCOMPARE(label->width(), laidOut.width());
    else if (result == "grown")
        QVERIFY2(label->width() >= needed && label->width() <= needed + 4,
                 qPrintable(QString::number(needed)));
    else
        QCOMPARE(label->geometry().right(), window.width() - 1);
}

void TestAbout::windows_data()
{
    QTest::addColumn<bool>("about");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::newRow("about box") << true << "About..." << QSize(250, 334);
    QTest::newRow("version window") << false << "Self Test" << QSize(231, 99);
}

void TestAbout::windows()
{
    QFETCH(bool, about);
    QFETCH(QString, title);
    QFETCH(QSize, size);
    QWidget* w =
        about ? static_cast<QWidget*>(m_program.windows().openAbout()) : m_program.windows().openSelfTest();
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w->size(), size);
    QCOMPARE(w->minimumSize(), size); // not resizable
    QCOMPARE(w->maximumSize(), size);
    const Qt::WindowFlags flags = w->windowFlags();
    // Only the close button may appear in the title bar.
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

void TestAbout::buttonsOpenAddressesAndKeepBoxOpen()
{
    AboutBox* box = m_program.windows().openAbout();
    // Two rounds of clicks, so the log must show four addresses in click order, not just each one
    // once.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(box->emailButton, Qt::LeftButton);
        QTest::mouseClick(box->webSiteButton, Qt::LeftButton);
    }
    const QString mail = Addresses::authorMail().toString();
    const QString site = Addresses::webSite().toString();
    QCOMPARE(m_desktop->openedUrls, QStringList({mail, site, mail, site}));
    QVERIFY(mail.startsWith(QLatin1String("mailto:")));
    QVERIFY(site.startsWith(QLatin1String("http")));
    // The keeper still holds the same box, and it stays shown after its buttons were used.
    QCOMPARE(m_program.windows().about(), box);
    QVERIFY(box->isVisible());
}

void TestAbout::commandsShowSingleInstances()
{
    ControlPanel* panel = m_program.openPanel();
    MainMenu::instance().route(MenuCommand::HelpAbout, panel);
    MainMenu::instance().route(MenuCommand::CheckForUpdates, panel);
    QPointer<AboutBox> box = m_program.windows().about();
    QPointer<SelfTestDialog> version = m_program.windows().selfTest();
    QVERIFY(box && box->isVisible());
    QVERIFY(version && version->isVisible());

    // The second pair of commands must bring back the existing windows rather than create new
    // ones.
    MainMenu::instance().route(MenuCommand::HelpAbout, panel);
    MainMenu::instance().route(MenuCommand::CheckForUpdates, panel);
    QCOMPARE(m_program.windows().about(), box.data());
    QCOMPARE(m_program.windows().selfTest(), version.data());
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        count += qobject_cast<SelfTestDialog*>(w) || qobject_cast<AboutBox*>(w);
    QCOMPARE(count, 2);
}

void TestAbout::closingDestroysAndNextCommandCreatesAfresh()
{
    QPointer<AboutBox> box = m_program.windows().openAbout();
    box->close();
    // The keeper forgets the box as soon as it closes, while the widget itself may outlive close()
    // until events are processed, so its deletion is awaited.
    QVERIFY(!m_program.windows().about());
    QTRY_VERIFY(box.isNull());
    AboutBox* again = m_program.windows().openAbout();
    QVERIFY(again);
    // The box built afresh shows the version text again.
    QCOMPARE(again->versionLabel->text(), Version::longText());
}

// Creates the application object and runs every private slot above as a test function, each
// data-driven one once per row.
QTEST_MAIN(TestAbout)
#include "test_about.moc"
