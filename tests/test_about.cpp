#include "support/ProgramFixture.h"
#include "support/ScriptedDesktop.h"
#include "support/TestEnv.h"
#include "ui/AboutBox.h"
#include "ui/ControlPanel.h"
#include "ui/MainMenu.h"
#include "ui/VersionWindow.h"
#include "ui/Windows.h"
#include "update/Addresses.h"
#include "update/Version.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

// Every control's place, words and style, as one comparable row.
struct Control {
    QRect frame;
    QString text;
    QString family; // empty: the system font
    int pixelSize;  // 0: the system size
    bool bold;
    int alignment; // horizontal alignment; 0 for buttons
    bool wrap;
    bool operator==(const Control&) const = default;
};
Q_DECLARE_METATYPE(Control)

namespace QTest {
template <> char* toString(const Control& c)
{
    return qstrdup(QStringLiteral("(%1,%2 %3x%4) \"%5\" %6 %7px bold=%8 align=%9 wrap=%10")
                       .arg(c.frame.x())
                       .arg(c.frame.y())
                       .arg(c.frame.width())
                       .arg(c.frame.height())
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
    const bool ownFamily = font.family() != QApplication::font().family();
    Control c{w->geometry(),
              {},
              ownFamily ? font.family() : QString(),
              ownFamily ? font.pixelSize() : 0,
              font.bold(),
              0,
              false};
    if (auto* l = qobject_cast<QLabel*>(w)) {
        c.text = l->text();
        c.alignment = int(l->alignment() & Qt::AlignHorizontal_Mask);
        c.wrap = l->wordWrap();
        if (l->textInteractionFlags() & Qt::TextSelectableByMouse)
            c.text += QStringLiteral(" (selectable)");
        if (l->palette().color(QPalette::WindowText) != Qt::black)
            c.text += QStringLiteral(" (not black)");
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
        c.text = b->text();
    }
    return c;
}

// A label's frame as laid out, except that a one-line label may have grown to the right to show its
// whole text (the version text comes from the build).
static void compareLayout(QWidget* w, Control expected)
{
    Control actual = describe(w);
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap()) {
        QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(), qPrintable(l->text()));
        QVERIFY(actual.frame.width() >= expected.frame.width());
        QVERIFY(actual.frame.right() < w->window()->width());
        if (l->fontMetrics().horizontalAdvance(l->text()) < expected.frame.width() - 2)
            QCOMPARE(actual.frame.width(), expected.frame.width());
        expected.frame.setWidth(actual.frame.width());
    }
    QCOMPARE(actual, expected);
}

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void aboutBoxLayout_data();
    void aboutBoxLayout();
    void versionWindowLayout_data();
    void versionWindowLayout();
    void windows_data();
    void windows();
    void buttonsOpenAddressesAndKeepBoxOpen();
    void commandsShowSingleInstances();
    void closingDestroysAndNextCommandCreatesAfresh();

private:
    ScriptedDesktop* m_desktop = nullptr;
    TestHome m_home;
    ProgramFixture m_program;
};

void TestAbout::init()
{
    m_desktop = &m_program.setup();
}

void TestAbout::cleanup()
{
    m_program.teardown();
}

static const int Left = int(Qt::AlignLeft), Right = int(Qt::AlignRight), Center = int(Qt::AlignHCenter);

void TestAbout::aboutBoxLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Control>("expected");
    const QString arial = QStringLiteral("Arial");
    const QString version = Version::longText();
    QTest::newRow("name") << "StaticText1"
                          << Control{{20, 20, 210, 101}, "Glimmerline", arial, 30, true, Center, true};
    QTest::newRow("Version:") << "StaticText3"
                              << Control{{65, 133, 59, 20}, "Version:", arial, 12, true, Left, false};
    QTest::newRow("version") << "StaticText4"
                             << Control{{124, 133, 61, 20}, version, arial, 12, true, Right, false};
    QTest::newRow("Email Author") << "PushButton1"
                                  << Control{{65, 251, 120, 21}, "Email Author", {}, 0, true, 0, false};
    QTest::newRow("Visit Web Site") << "PushButton2"
                                    << Control{{65, 289, 120, 21}, "Visit Web Site", {}, 0, true, 0, false};
}

void TestAbout::aboutBoxLayout()
{
    QFETCH(QString, name);
    QFETCH(Control, expected);
    AboutBox* box = m_program.windows().openAbout();
    QWidget* w = name == "StaticText1"   ? box->StaticText1
                 : name == "StaticText3" ? box->StaticText3
                 : name == "StaticText4" ? static_cast<QWidget*>(box->StaticText4)
                 : name == "PushButton1" ? box->PushButton1
                                         : box->PushButton2;
    compareLayout(w, expected);
}

void TestAbout::versionWindowLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Control>("expected");
    QTest::newRow("Version:") << "StaticText1"
                              << Control{{53, 19, 54, 20}, "Version:", {}, 0, true, Left, false};
    QTest::newRow("version") << "StaticText2"
                             << Control{{106, 19, 71, 20}, Version::longText(), {}, 0, true, Right, false};
    QTest::newRow("Check for Updates")
        << "PushButton1" << Control{{45, 51, 140, 21}, "Check for Updates", "Arial", 12, true, 0, false};
}

void TestAbout::versionWindowLayout()
{
    QFETCH(QString, name);
    QFETCH(Control, expected);
    VersionWindow* window = m_program.windows().openVersionWindow();
    QWidget* w = name == "StaticText1"   ? window->StaticText1
                 : name == "StaticText2" ? static_cast<QWidget*>(window->StaticText2)
                                         : window->PushButton1;
    compareLayout(w, expected);
    QVERIFY(window->PushButton1->isDefault());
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
    QWidget* w = about ? static_cast<QWidget*>(m_program.windows().openAbout())
                       : m_program.windows().openVersionWindow();
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w->size(), size);
    QCOMPARE(w->minimumSize(), size); // not resizable
    QCOMPARE(w->maximumSize(), size);
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

void TestAbout::buttonsOpenAddressesAndKeepBoxOpen()
{
    AboutBox* box = m_program.windows().openAbout();
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(box->PushButton1, Qt::LeftButton);
        QTest::mouseClick(box->PushButton2, Qt::LeftButton);
    }
    const QString mail = Addresses::authorMail().toString();
    const QString site = Addresses::webSite().toString();
    QCOMPARE(m_desktop->openedUrls, QStringList({mail, site, mail, site}));
    QVERIFY(mail.startsWith(QLatin1String("mailto:")));
    QVERIFY(site.startsWith(QLatin1String("http")));
    QCOMPARE(m_program.windows().about(), box);
    QVERIFY(box->isVisible());
}

void TestAbout::commandsShowSingleInstances()
{
    ControlPanel* panel = m_program.openPanel();
    MainMenu::instance().route(MenuCommand::HelpAbout, panel);
    MainMenu::instance().route(MenuCommand::CheckforUpdateCheckNow, panel);
    QPointer<AboutBox> box = m_program.windows().about();
    QPointer<VersionWindow> version = m_program.windows().versionWindow();
    QVERIFY(box && box->isVisible());
    QVERIFY(version && version->isVisible());

    MainMenu::instance().route(MenuCommand::HelpAbout, panel);
    MainMenu::instance().route(MenuCommand::CheckforUpdateCheckNow, panel);
    QCOMPARE(m_program.windows().about(), box.data());
    QCOMPARE(m_program.windows().versionWindow(), version.data());
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        count += qobject_cast<VersionWindow*>(w) || qobject_cast<AboutBox*>(w);
    QCOMPARE(count, 2);
}

void TestAbout::closingDestroysAndNextCommandCreatesAfresh()
{
    QPointer<AboutBox> box = m_program.windows().openAbout();
    box->close();
    QVERIFY(!m_program.windows().about());
    QTRY_VERIFY(box.isNull());
    AboutBox* again = m_program.windows().openAbout();
    QVERIFY(again);
    QCOMPARE(again->StaticText4->text(), Version::longText());
}

QTEST_MAIN(TestAbout)
#include "test_about.moc"
