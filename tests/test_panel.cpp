#include "app/App.h"
#include "flash/FlashOverlay.h"
#include "flash/FlashState.h"
#include "messages/MessageStore.h"
#include "settings/Settings.h"
#include "support/ProgramFixture.h"
#include "support/ScriptedDesktop.h"
#include "support/TestEnv.h"
#include "ui/ControlPanel.h"
#include "ui/MainMenu.h"
#include "ui/MessageEditor.h"
#include "ui/Windows.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QWindow>
#include <QtTest>

// The control panel as the user finds it after a start of the whole program.
class TestPanel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void firstRun_data();
    void firstRun();
    void restoredSettings();
    void handlersRunForUnchangedValues();
    void redDotOnWholeSeconds_data();
    void redDotOnWholeSeconds();
    void darkness_data();
    void darkness();
    void colorPicker();
    void arrows_data();
    void arrows();
    void displays_data();
    void displays();
    void positionOnAMissingDisplay_data();
    void positionOnAMissingDisplay();
    void pauseShowsPaused();
    void emptyTableOpensMaintenance();
    void autoMinimizeMinimizesAfterOpening();
    void everySettingSurvivesQuitAndRestart();

private:
    ControlPanel* start();
    void writePrefs(const QByteArray& text);
    TestHome m_home;
    ScriptedDesktop* m_desktop = nullptr;
    ProgramFixture m_program;
};

void TestPanel::init()
{
    m_desktop = &m_program.setup();
}

void TestPanel::cleanup()
{
    m_program.teardown();
}

void TestPanel::writePrefs(const QByteArray& text)
{
    QFile f(Settings::filePath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Runs the program's start-up; quitting ends nothing but the test's App.
ControlPanel* TestPanel::start()
{
    return m_program.start();
}

static QString checkState(const QAbstractButton* b)
{
    return QString(b->isChecked() ? "ticked" : "unticked") + (b->isEnabled() ? "" : " disabled");
}

void TestPanel::layout_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("place");
    auto row = [](const char* name, const char* text, QRect r) {
        QTest::newRow(name) << QString(name) << QString(text) << r;
    };
    row("AutoMin", "Auto Minimize", {21, 19, 123, 20});
    row("RandomReverse", "Random Reverse", {180, 19, 141, 20});
    row("PauseFlag", "Paused", {247, 42, 71, 20});
    row("GroupBox1", "Messages Chosen By:", {24, 54, 299, 53});
    row("ListOrderButton", "List Order", {38, 79, 100, 20});
    row("RandomButton", "Random", {232, 79, 78, 20});
    row("StaticText3", "Period Between Flashes", {24, 122, 164, 20});
    row("Label1", "Min:", {194, 122, -1, 20});
    row("Label2", "Max:", {266, 122, -1, 20});
    row("StaticText5", "2 sec", {7, 145, -1, 20});
    row("Label4", "Min", {76, 145, -1, 20});
    row("StaticText4", "30 sec", {119, 145, -1, 20});
    row("StaticText10", "2 sec", {181, 145, -1, 20});
    row("Label5", "Max", {247, 145, -1, 20});
    row("StaticText6", "30 sec", {293, 145, -1, 20});
    row("Slider2Min", "", {21, 168, 131, 16});
    row("Problem", "", {169, 168, 10, 10});
    row("Slider2Max", "", {196, 168, 131, 16});
    row("StaticText7", "Darkness", {24, 198, 69, 20});
    row("DarkPercent", "", {218, 197, 70, 20});
    row("StaticText9", "Lighter", {7, 221, -1, 20});
    row("StaticText8", "Darker", {277, 221, -1, 20});
    row("Slider3", "", {21, 244, 291, 16});
    row("Sample", "Sample Text Darkness", {94, 266, 150, 20});
    row("StaticText16", "(0 - 20)", {266, 284, 63, 20});
    row("TextColor", "Set Text Color", {21, 307, 115, 20});
    row("MyText", "", {142, 307, 20, 20});
    row("StaticText1", "Rel Font Size:", {185, 306, 89, 20});
    row("MaxFontSize", "", {277, 306, 28, 22});
    row("UpDownArrows1", "", {307, 306, 13, 23});
    row("MainDisplay", "Main Display", {119, 342, 115, 20});
    row("EasterEgg", "", {335, 1, 10, 7});
    row("Dummy", "", {0, 430, 80, 20});
}

void TestPanel::layout()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QRect, place);
    ControlPanel* panel = start();
    QVERIFY(panel);
    QWidget* w = panel->body->findChild<QWidget*>(control);
    QVERIFY2(w, qPrintable(control));
    const QRect r(w->mapTo(panel->body, QPoint(0, 0)), w->size());
    QCOMPARE(r.topLeft(), place.topLeft());
    QCOMPARE(r.height(), place.height());
    if (place.width() >= 0)
        QCOMPARE(r.width(), place.width());
    if (auto* label = qobject_cast<QLabel*>(w); label && !text.isEmpty()) {
        QCOMPARE(label->text(), text);
        QVERIFY2(label->fontMetrics().horizontalAdvance(text) <= r.width(), "caption clipped");
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        QCOMPARE(button->text(), text);
        QVERIFY2(button->sizeHint().width() <= r.width() + 4, "caption clipped");
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        QCOMPARE(box->title(), text);
    }

    // The window itself: fixed, titled, and its controls below the menu bar, never under it.
    QCOMPARE(panel->windowTitle(), QStringLiteral("Glimmerline"));
    QMenuBar* bar = MainMenu::instance().menuBarOf(panel);
    QVERIFY(bar);
    QCOMPARE(panel->body->y(), bar->height());
    QVERIFY(bar->height() > 0);
    QCOMPARE(panel->size(), QSize(345, 382 + bar->height()));
    QCOMPARE(panel->minimumSize(), panel->maximumSize());
}

void TestPanel::firstRun_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    const QList<std::pair<const char*, const char*>> rows{
        {"Slider2Min", "14000"},
        {"Slider2Max", "20000"},
        {"TimeMin", "14"},
        {"TimeMax", "20"},
        {"Problem", "hidden"},
        {"Slider3", "255"},
        {"DarkPercent", "100 %"},
        {"Sample", "#000000"},
        {"MyText", "#000000"},
        {"myColor", "#000000"},
        {"RandomButton", "ticked"},
        {"ListOrderButton", "unticked"},
        {"RandomReverse", "unticked"},
        {"AutoMin", "unticked"},
        {"MaxFontSize", "20"},
        {"PauseFlag", "hidden"},
        {"MainDisplay", "ticked disabled"},
        {"TimeOnScreen", "Normal"},
        {"FlashTime", "36 36"},
        {"FlashTimer", "2 1000"},
        {"MinimizeTimer", "0"},
        {"position", "10,70"},
        {"opacity", "1"},
        {"TimerPeriod", "1000"},
    };
    for (const auto& [what, expected] : rows)
        QTest::newRow(what) << QString(what) << QString(expected);
}

// One description per thing the user sees, so one table covers the first run and restored runs.
static QString describe(ControlPanel* p, const QString& what)
{
    const QHash<QString, std::function<QString()>> d{
        {"Slider2Min", [p] { return QString::number(p->Slider2Min->value()); }},
        {"Slider2Max", [p] { return QString::number(p->Slider2Max->value()); }},
        {"Slider3", [p] { return QString::number(p->Slider3->value()); }},
        {"TimeMin", [p] { return p->TimeMin->text(); }},
        {"TimeMax", [p] { return p->TimeMax->text(); }},
        {"Problem", [p] { return QString(p->Problem->isHidden() ? "hidden" : "shown"); }},
        {"DarkPercent", [p] { return p->DarkPercent->text(); }},
        {"Sample", [p] { return p->Sample->palette().color(QPalette::WindowText).name(); }},
        {"MyText", [p] { return p->MyText->fillColor().name(); }},
        {"myColor", [] { return FlashState::myColor.name(); }},
        {"RandomButton", [p] { return checkState(p->RandomButton); }},
        {"ListOrderButton", [p] { return checkState(p->ListOrderButton); }},
        {"RandomReverse", [p] { return checkState(p->RandomReverse); }},
        {"AutoMin", [p] { return checkState(p->AutoMin); }},
        {"MainDisplay", [p] { return checkState(p->MainDisplay); }},
        {"MaxFontSize", [p] { return p->MaxFontSize->text(); }},
        {"PauseFlag", [p] { return QString(p->PauseFlag->isHidden() ? "hidden" : "shown"); }},
        {"TimeOnScreen",
         [] {
             QStringList checked;
             for (const char* n : {"TimeOnScreenNormal", "TimeOnScreenShorter", "TimeOnScreenShortest"})
                 if (MainMenu::instance().item(commandNamed(QLatin1String(n)))->isChecked())
                     checked << QLatin1String(n).mid(12);
             return checked.join(',');
         }},
        {"FlashTime",
         [p] { return QStringLiteral("%1 %2").arg(p->FlashTime->period()).arg(p->FlashTime1->period()); }},
        {"FlashTimer",
         [p] { return QStringLiteral("%1 %2").arg(p->FlashTimer->mode()).arg(p->FlashTimer->period()); }},
        {"MinimizeTimer", [p] { return QString::number(p->MinimizeTimer->mode()); }},
        {"position",
         [p] { return QStringLiteral("%1,%2").arg(p->geometry().left()).arg(p->geometry().top()); }},
        // What the native window was given, not the number the overlay keeps.
        {"opacity", [] { return QString::number(FlashState::w->window()->opacity(), 'g', 4); }},
        {"TimerPeriod", [] { return QString::number(FlashState::TimerPeriod); }},
    };
    return d.value(what, [] { return QStringLiteral("?"); })();
}

void TestPanel::firstRun()
{
    QFETCH(QString, what);
    QFETCH(QString, expected);
    ControlPanel* panel = start();
    QVERIFY(panel);
    QCOMPARE(describe(panel, what), expected);
}

void TestPanel::restoredSettings()
{
    m_desktop->frames = {QRect(0, 0, 1440, 900), QRect(1440, 0, 1280, 800)};
    writePrefs("#Window1Position 120,40\n#PeriodBetweenFlashes 777\n#Darkness 128\n#MyMode ListOrder\n"
               "#RGBcolor 255\t0\t12\n#ThisFontSize 7\n#MyTime2Min 25000\n#MyTime2Max 3000\n"
               "#MyAutoMin True\n#ReverseMode true\n#MainDisplayFlag False\n#TimeOnScreen Shortest\n");
    ControlPanel* panel = start();
    const QList<std::pair<const char*, const char*>> expected{
        {"position", "40,120"},
        {"Slider2Min", "25000"},
        {"Slider2Max", "3000"},
        {"TimeMin", "25"},
        {"TimeMax", "3"},
        {"Problem", "shown"},
        {"Slider3", "128"},
        {"DarkPercent", "50 %"},
        {"Sample", "#7f7f7f"},
        {"opacity", "0.502"},
        {"MyText", "#ff000c"},
        {"myColor", "#ff000c"},
        {"ListOrderButton", "ticked"},
        {"RandomReverse", "ticked"},
        {"AutoMin", "ticked"},
        {"MinimizeTimer", "1"},
        {"MaxFontSize", "7"},
        {"MainDisplay", "unticked"},
        {"TimeOnScreen", "Shortest"},
        {"FlashTime", "16 16"},
    };
    for (const auto& [what, value] : expected)
        QCOMPARE(describe(panel, what) + " " + what, QString(value) + " " + what);
    QVERIFY(FlashState::w1);
    QCOMPARE(FlashState::w1->window()->opacity(), 128 / 255.0);
    QCOMPARE(Settings::MyMode, QStringLiteral("ListOrder"));
    QCOMPARE(Settings::ReverseMode, QStringLiteral("True"));
    QVERIFY(!Settings::MainDisplayFlag);
}

void TestPanel::handlersRunForUnchangedValues()
{
    // The opening assigns the values the controls already hold; the handlers must still run.
    Settings::setDefaults();
    Settings::Darkness = 255;
    FlashState::RTimeBetweenFlashes = std::make_unique<Random>();
    FlashState::w = new FlashOverlay();
    QCOMPARE(FlashState::w->Create(0, 0, 100, 100), 0);
    FlashState::w->setTransparency(0.25);
    Settings::MyMode = QStringLiteral("Random");
    ControlPanel* panel = m_program.openPanel();
    QCOMPARE(panel->TimeMin->text(), QStringLiteral("14"));
    QCOMPARE(panel->TimeMax->text(), QStringLiteral("20"));
    QCOMPARE(FlashState::w->window()->opacity(), 1.0);
    QCOMPARE(panel->DarkPercent->text(), QStringLiteral("100 %"));
    QCOMPARE(Settings::ReverseMode, QStringLiteral("False"));
    QCOMPARE(Settings::MainDisplayFlag, true);
    QCOMPARE(panel->Dummy, panel->focusWidget()); // the font size field's handler ran too
}

void TestPanel::redDotOnWholeSeconds_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("dot");
    QTest::newRow("14500 vs 14200: same second") << 14500 << 14200 << false;
    QTest::newRow("a whole second above") << 15000 << 14999 << true;
    QTest::newRow("equal") << 9000 << 9000 << false;
    QTest::newRow("below") << 2000 << 30000 << false;
}

void TestPanel::redDotOnWholeSeconds()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(bool, dot);
    ControlPanel* panel = start();
    panel->Slider2Min->setValue(min);
    panel->Slider2Max->setValue(max);
    QCOMPARE(panel->Problem->isVisibleTo(panel), dot);
    QCOMPARE(Settings::MyTime2Min, min);
    QCOMPARE(Settings::MyTime2Max, max);
    QVERIFY(FlashState::TimerPeriod >= qMin(min, max) && FlashState::TimerPeriod <= qMax(min, max));
    // Dragging either back clears it.
    panel->Slider2Min->setValue(2000);
    QVERIFY(panel->Problem->isHidden());
}

void TestPanel::darkness_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("readout");
    QTest::addColumn<int>("grey");
    QTest::newRow("128") << 128 << "50 %" << 127;
    QTest::newRow("0: invisible flashes") << 0 << "0 %" << 255;
    QTest::newRow("1") << 1 << "0 %" << 254;
    QTest::newRow("254") << 254 << "99 %" << 1;
}

void TestPanel::darkness()
{
    QFETCH(int, value);
    QFETCH(QString, readout);
    QFETCH(int, grey);
    m_desktop->frames = {QRect(0, 0, 1440, 900), QRect(1440, 0, 1280, 800)};
    ControlPanel* panel = start();
    panel->Slider3->setValue(value);
    QCOMPARE(panel->DarkPercent->text(), readout);
    QCOMPARE(panel->Sample->palette().color(QPalette::WindowText), QColor(grey, grey, grey));
    QCOMPARE(FlashState::w->window()->opacity(), value / 255.0);
    QCOMPARE(FlashState::w1->window()->opacity(), value / 255.0);
    QCOMPARE(Settings::Darkness, value);
}

void TestPanel::colorPicker()
{
    ControlPanel* panel = start();
    m_desktop->colorAnswers.enqueue(QColor(10, 200, 30));
    QTest::mouseClick(panel->TextColor, Qt::LeftButton);
    QCOMPARE(m_desktop->colorPrompts, QStringList{"Select a Color"});
    QCOMPARE(panel->MyText->fillColor(), QColor(10, 200, 30));
    QCOMPARE(Settings::RGBcolor, QStringLiteral("10\t200\t30"));

    // Cancelled: the colour stays, in the tab-separated form even when it came from the comma default.
    m_desktop = &m_program.restart();
    panel = start();
    QCOMPARE(Settings::RGBcolor, QStringLiteral("0,0,0"));
    QTest::mouseClick(panel->TextColor, Qt::LeftButton);
    QCOMPARE(FlashState::myColor, QColor(0, 0, 0));
    QCOMPARE(Settings::RGBcolor, QStringLiteral("0\t0\t0"));
}

void TestPanel::arrows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("expected");
    QTest::newRow("up at 20 stays") << "20" << true << "20";
    QTest::newRow("down at 0 stays") << "0" << false << "0";
    QTest::newRow("up from 7") << "7" << true << "8";
    QTest::newRow("down drops the fraction") << "7.9" << false << "6";
    QTest::newRow("up on text") << "big" << true << "1";
    QTest::newRow("down on text") << "big" << false << "big";
    QTest::newRow("typed 25 steps down") << "25" << false << "24";
}

void TestPanel::arrows()
{
    QFETCH(QString, text);
    QFETCH(bool, up);
    QFETCH(QString, expected);
    ControlPanel* panel = start();
    panel->MaxFontSize->setFocus();
    Controls::setText(panel->MaxFontSize, text);
    QCOMPARE(panel->focusWidget(), panel->Dummy); // every change takes the focus away
    QAbstractButton* arrow = up ? panel->UpDownArrows1->upButton() : panel->UpDownArrows1->downButton();
    QTest::mouseClick(arrow, Qt::LeftButton);
    QCOMPARE(panel->MaxFontSize->text(), expected);
}

void TestPanel::displays_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("external");
    QTest::newRow("one: forced on") << 1 << "ticked disabled" << false;
    QTest::newRow("two: as stored") << 2 << "unticked" << true;
    QTest::newRow("three: as stored, no external window") << 3 << "unticked" << false;
}

void TestPanel::displays()
{
    QFETCH(int, count);
    QFETCH(QString, box);
    QFETCH(bool, external);
    m_desktop->frames.clear();
    for (int i = 0; i < count; ++i)
        m_desktop->frames << QRect(1440 * i, 0, 1440, 900);
    writePrefs("#MainDisplayFlag False\n#MyTime2Min 14000\n#MyTime2Max 20000\n#Darkness 255\n");
    ControlPanel* panel = start();
    QCOMPARE(checkState(panel->MainDisplay), box);
    QCOMPARE(Settings::MainDisplayFlag, count == 1);
    QCOMPARE(bool(FlashState::w1), external);

    if (count > 1) {
        QTest::mouseClick(panel->MainDisplay, Qt::LeftButton);
        QVERIFY(Settings::MainDisplayFlag);
        FlashState::w->Show();
        QTest::mouseClick(panel->MainDisplay, Qt::LeftButton);
        QVERIFY(!Settings::MainDisplayFlag);
        QVERIFY(!FlashState::w->isShown()); // hidden at once
    }
}

void TestPanel::positionOnAMissingDisplay_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("position");
    QTest::newRow("on the main display") << QByteArray("400,900") << "900,400";
    // Placed where it fits: the available area starts below the top bar.
    QTest::newRow("partly off the top") << QByteArray("-100,20") << "20,25";
    QTest::newRow("partly off the bottom") << QByteArray("800,900") << "900,495";
    QTest::newRow("on a second display now gone") << QByteArray("100,2000") << "10,70";
    QTest::newRow("far above") << QByteArray("-5000,10") << "10,70";
}

void TestPanel::positionOnAMissingDisplay()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, position);
    writePrefs("#Window1Position " + stored + "\n#MyTime2Min 14000\n#MyTime2Max 20000\n");
    ControlPanel* panel = start();
    QCOMPARE(describe(panel, "position"), position);
}

void TestPanel::pauseShowsPaused()
{
    ControlPanel* panel = start();
    m_desktop->keys = {true, true, true, true};
    panel->SampleTimer->fire();
    QVERIFY(FlashState::Pause);
    QVERIFY(panel->PauseFlag->isVisibleTo(panel));
    QCOMPARE(panel->PauseFlag->text(), QStringLiteral("Paused"));
    QCOMPARE(panel->PauseFlag->palette().color(QPalette::WindowText), QColor(Qt::red));
    panel->SampleTimer->fire(); // still held: latched, no change
    QVERIFY(panel->PauseFlag->isVisibleTo(panel));
    panel->LatchTimer->fire();
    panel->SampleTimer->fire();
    QVERIFY(!FlashState::Pause);
    QVERIFY(panel->PauseFlag->isHidden());
}

void TestPanel::emptyTableOpensMaintenance()
{
    Settings::setDefaults();
    QFile f(MessageStore::filePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    FlashState::RTimeBetweenFlashes = std::make_unique<Random>();
    ControlPanel* panel = m_program.openPanel();
    QCOMPARE(m_program.messages().rowCount(), 0);
    QCOMPARE(m_desktop->messages,
             QStringList{"There are no messages loaded.  I will open the Message Maintenance window so "
                         "that you can add messages."});
    MessageEditor* m = m_program.windows().messageEditor();
    QVERIFY(m && m->isVisible());
    QCOMPARE(panel->FlashTimer->mode(), Timer::Off);
    QCOMPARE(panel->FlashTimer->period(), 1000);
}

void TestPanel::autoMinimizeMinimizesAfterOpening()
{
    writePrefs("#MyAutoMin True\n");
    ControlPanel* panel = start();
    QVERIFY(panel->AutoMin->isChecked());
    QTRY_VERIFY(panel->isMinimized());

    // Ticked during a run, it only takes effect at the next start.
    m_desktop = &m_program.restart();
    QFile::remove(Settings::filePath());
    panel = start();
    QTest::mouseClick(panel->AutoMin, Qt::LeftButton);
    QTest::qWait(20);
    QVERIFY(!panel->isMinimized());
    QCOMPARE(panel->MinimizeTimer->mode(), Timer::Off);
}

void TestPanel::everySettingSurvivesQuitAndRestart()
{
    const QList<QRect> twoDisplays{QRect(0, 0, 1440, 900), QRect(1440, 0, 1280, 800)};
    m_desktop->frames = twoDisplays;
    ControlPanel* panel = start();

    // Everything through the real controls and menus.
    panel->setGeometry(QRect(QPoint(222, 111), panel->size()));
    panel->Slider2Min->setFocus();
    panel->Slider2Min->setValue(3000);
    QTest::keyClick(panel->Slider2Min, Qt::Key_Right); // line step 1
    panel->Slider2Max->setValue(29000);
    QTest::keyClick(panel->Slider2Max, Qt::Key_PageDown); // page step 20
    panel->Slider3->setValue(100);
    m_desktop->colorAnswers.enqueue(QColor(1, 2, 3));
    QTest::mouseClick(panel->TextColor, Qt::LeftButton);
    QTest::mouseClick(panel->ListOrderButton, Qt::LeftButton);
    QTest::mouseClick(panel->RandomReverse, Qt::LeftButton);
    QTest::mouseClick(panel->AutoMin, Qt::LeftButton);
    QTest::mouseClick(panel->MainDisplay, Qt::LeftButton);
    QTest::mouseClick(panel->UpDownArrows1->downButton(), Qt::LeftButton);
    QTest::mouseClick(panel->UpDownArrows1->downButton(), Qt::LeftButton);
    MainMenu::instance().item(MenuCommand::TimeOnScreenShorter)->trigger();
    panel->close(); // quits through the shutdown sequence

    QFile f(Settings::filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()).split('\n').first(), QStringLiteral("#Window1Position 111,222"));

    m_desktop = &m_program.restart();
    m_desktop->frames = twoDisplays;
    panel = start();
    const QList<std::pair<const char*, const char*>> expected{
        {"position", "222,111"},
        {"Slider2Min", "3001"},
        {"Slider2Max", "28980"},
        {"TimeMin", "3"},
        {"TimeMax", "28"},
        {"Slider3", "100"},
        {"DarkPercent", "39 %"},
        {"MyText", "#010203"},
        {"ListOrderButton", "ticked"},
        {"RandomReverse", "ticked"},
        {"AutoMin", "ticked"},
        {"MainDisplay", "unticked"},
        {"MaxFontSize", "18"},
        {"TimeOnScreen", "Shorter"},
        {"FlashTime", "26 26"},
    };
    for (const auto& [what, value] : expected)
        QCOMPARE(describe(panel, what) + " " + what, QString(value) + " " + what);
}

QTEST_MAIN(TestPanel)
#include "test_panel.moc"
