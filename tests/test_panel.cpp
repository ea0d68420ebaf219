/*
 * Qt Test suite that starts the whole program through ProgramFixture and checks the control panel
 * a user gets: its layout and captions, its values on a first run and after stored settings, and
 * how its sliders, buttons, font size field and menus change the settings and the flash scheduler.
 * ScriptedServices supplies the display frames, colour dialog answers, held keys and recorded
 * messages of each run. A test may fill those in or write a settings file before start(), then
 * reads the result through describe(). describe() turns one name into one string, so the same
 * names serve the first-run table, restored runs and the quit-and-restart check. A test that quits
 * and starts again calls restart() and must re-point m_desktop to the object it returns.
 */
#include "app/App.h"
#include "flash/FlashOverlay.h"
#include "flash/FlashScheduler.h"
#include "messages/DefaultList.h"
#include "messages/MessageStore.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "support/LayoutChecks.h"
#include "support/ProgramFixture.h"
#include "support/ScriptedServices.h"
#include "support/SettingsText.h"
#include "support/TestEnv.h"
#include "ui/ControlPanel.h"
#include "ui/MainMenu.h"
#include "ui/MessageEditor.h"
#include "ui/WindowKeeper.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QWindow>
#include <QtTest>

// The control panel as the user finds it after a start of the whole program.
class TestPanel : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after every test function, and feeds each row of an
    // _data function to the function of the same name.
    void init();
    void cleanup();
    void window();
    void captions();
    void whatTheUserSees_data();
    void whatTheUserSees();
    void firstRun_data();
    void firstRun();
    void restoredSettings();
    void handlersRunForUnchangedValues();
    void redDotOnWholeSeconds_data();
    void redDotOnWholeSeconds();
    void darkness_data();
    void darkness();
    void slidersAreHeardAsTheirReadouts();
    void colorPicker();
    void arrows_data();
    void arrows();
    void fontSizeFieldTakesTheKeyboard_data();
    void fontSizeFieldTakesTheKeyboard();
    void tabLandsOnTheChosenOrder_data();
    void tabLandsOnTheChosenOrder();
    void displays_data();
    void displays();
    void positionOnAMissingDisplay_data();
    void positionOnAMissingDisplay();
    void pauseShowsPaused();
    void emptyMessageFileStartsWithTheDefaultList_data();
    void emptyMessageFileStartsWithTheDefaultList();
    void autoMinimizeMinimizesAfterOpening();
    void everySettingSurvivesQuitAndRestart();

private:
    ControlPanel* start();
    void writePrefs(const QByteArray& text);
    TestHome m_home;
    // Services of the current run; set in init and replaced after every restart, so frames or
    // answers given before a restart don't reach the next run.
    ScriptedServices* m_desktop = nullptr;
    ProgramFixture m_program;
};

void TestPanel::init()
{
    // The services exist before start(), so a test can set frames or queued answers that the
    // start-up then reads.
    m_desktop = &m_program.setup();
}

void TestPanel::cleanup()
{
    m_program.teardown();
}

// Must run before start() so the start-up reads this text; Truncate drops anything a previous run
// left in the file.
void TestPanel::writePrefs(const QByteArray& text)
{
    QFile f(Settings::filePath());
    // A failed QVERIFY returns from this helper only; the calling test goes on but is already
    // marked failed.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Runs the program's start-up; quitting ends nothing but the test's App.
ControlPanel* TestPanel::start()
{
    return m_program.start();
}

// A setting's value as the file would have it now.
static QString fileValue(const Settings& settings, const QString& key)
{
    // Renders the current values the way the file writer would and picks the line "#<key>
    // <value>". The trailing space keeps a key from matching a longer key it is a prefix of. For
    // "MyMode" and the line "#MyMode ListOrder", mid(8) skips the '#', the key and the space and
    // gives "ListOrder".
    for (const QString& line : SettingsFile::lines(settings.values()))
        if (line.startsWith('#' + key + ' '))
            return line.mid(key.size() + 2);
    // A key with no line gives an empty string.
    return QString();
}

static QString checkState(const QAbstractButton* b)
{
    // Gives "ticked", "unticked" or e.g. "ticked disabled", the words the data tables use.
    return QString(b->isChecked() ? "ticked" : "unticked") + (b->isEnabled() ? "" : " disabled");
}

void TestPanel::window()
{
    // Fixed, titled, and its controls below the menu bar, never under it.
    ControlPanel* panel = start();
    QVERIFY(panel);
    QCOMPARE(panel->windowTitle(), QStringLiteral("Glimmerline"));
    QMenuBar* bar = MainMenu::instance().menuBarOf(panel);
    QVERIFY(bar);
    QVERIFY(bar->height() > 0);
    // The body's top sits exactly at the bar's bottom edge, so no control hides under the menu
    // bar.
    QCOMPARE(panel->body->y(), bar->height());
    // 345 wide, and 382 high plus however tall the platform draws the menu bar.
    QCOMPARE(panel->size(), QSize(345, 382 + bar->height()));
    // Equal minimum and maximum sizes mean the user can't resize the window.
    QCOMPARE(panel->minimumSize(), panel->maximumSize());
}

void TestPanel::captions()
{
    // The words of the first run's panel as a user reads them.
    ControlPanel* panel = start();
    QStringList words;
    // Captions are collected in the order LayoutChecks::controls lists the controls; controls
    // without a caption are skipped.
    for (const QWidget* control : LayoutChecks::controls(panel))
        if (const QString caption = LayoutChecks::caption(control); !caption.isEmpty())
            words << caption;
    // "14" and "20" are the slider readouts in whole seconds for the first run's 14000 and 20000.
    const QStringList expected = QStringLiteral("Auto Minimize|Random Reverse|"
                                                "Messages Chosen By:|List Order|Random|"
                                                "Period Between Flashes|Min:|14|Max:|20|"
                                                "2 sec|Min|30 sec|2 sec|Max|30 sec|"
                                                "Darkness|100 %|Lighter|Darker|"
                                                "Sample Text Darkness|(0 - 20)|"
                                                "Set Text Color|Rel Font Size:|"
                                                "Main Display")
                                     .split(QLatin1Char('|'));
    QCOMPARE(words, expected);
}

void TestPanel::whatTheUserSees_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<bool>("everythingShown");
    // Every layout check runs twice: once on the plain first run and once with every optional
    // control brought into view.
    for (const LayoutChecks::Check& check : LayoutChecks::all()) {
        QTest::newRow(check.name) << QString(check.name) << false;
        // Two displays, paused, and the minimum above the maximum: every control is shown and enabled.
        QTest::addRow("%s, all shown", check.name) << QString(check.name) << true;
    }
}

void TestPanel::whatTheUserSees()
{
    QFETCH(QString, check);
    QFETCH(bool, everythingShown);
    if (everythingShown) {
        // Two displays enable the main display box instead of forcing it on.
        m_desktop->frames = {QRect(0, 0, 1440, 900), QRect(1440, 0, 1280, 800)};
        // A minimum above the maximum brings up the interval warning.
        writePrefs("#MyTime2Min 25000\n#MyTime2Max 3000\n");
    }
    ControlPanel* panel = start();
    if (everythingShown)
        m_program.scheduler().setPaused(true);
    // The list gives, for two rows, the words of a finding and the reason given for it: the "Max:"
    // caption in the plain run, and the "Paused" label against the group box when everything is
    // shown.
    LayoutChecks::verify(LayoutChecks::run(check, panel),
                         {{"no overlaps",
                           {"\"Max:\"", "overlap"},
                           "the caption's frame, fitted to its text, reaches into the value's"},
                          {"no overlaps, all shown",
                           {"\"Paused\"", "\"Messages Chosen By:\"", "overlap"},
                           "the pause label's frame reaches into the group box's top"}});
}

void TestPanel::firstRun_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    // Expected first-run description for each describe() name. The first flash waits 1000, not a
    // value between the 14000 and 20000 of the sliders.
    const QList<std::pair<const char*, const char*>> rows{
        {"minSlider", "14000"},
        {"maxSlider", "20000"},
        {"minReadout", "14"},
        {"maxReadout", "20"},
        {"intervalWarning", "hidden"},
        {"darknessSlider", "255"},
        {"darknessReadout", "100 %"},
        {"darknessSample", "#000000"},
        {"colorSwatch", "#000000"},
        {"textColor", "#000000"},
        {"randomButton", "ticked"},
        {"listOrderButton", "unticked"},
        {"randomReverse", "unticked"},
        {"autoMinimize", "unticked"},
        {"fontSizeField", "20"},
        {"pausedLabel", "hidden"},
        {"mainDisplay", "ticked disabled"},
        {"TimeOnScreen", "Normal"},
        {"flashTime", "36"},
        {"nextFlashTimer", "running 1000"},
        {"minimizeTimer", "0"},
        {"position", "10,70"},
        {"opacity", "1"},
        {"nextInterval", "1000"},
    };
    for (const auto& [what, expected] : rows)
        QTest::newRow(what) << QString(what) << QString(expected);
}

// One description per thing the user sees, so one table covers the first run and restored runs.
static QString describe(ProgramFixture& program, ControlPanel* p, const QString& what)
{
    // The table is rebuilt on every call, and each lambda reads the live state only when invoked.
    const QHash<QString, std::function<QString()>> d{
        {"minSlider", [&program, p] { return QString::number(p->minSlider->value()); }},
        {"maxSlider", [&program, p] { return QString::number(p->maxSlider->value()); }},
        {"darknessSlider", [&program, p] { return QString::number(p->darknessSlider->value()); }},
        {"minReadout", [&program, p] { return p->minReadout->text(); }},
        {"maxReadout", [&program, p] { return p->maxReadout->text(); }},
        {"intervalWarning",
         [&program, p] { return QString(p->intervalWarning->isHidden() ? "hidden" : "shown"); }},
        {"darknessReadout", [&program, p] { return p->darknessReadout->text(); }},
        {"darknessSample",
         [&program, p] { return p->darknessSample->palette().color(QPalette::WindowText).name(); }},
        {"colorSwatch", [&program, p] { return p->colorSwatch->fillColor().name(); }},
        {"textColor", [&program] { return program.settings().color().name(); }},
        {"randomButton", [&program, p] { return checkState(p->randomButton); }},
        {"listOrderButton", [&program, p] { return checkState(p->listOrderButton); }},
        {"randomReverse", [&program, p] { return checkState(p->randomReverse); }},
        {"autoMinimize", [&program, p] { return checkState(p->autoMinimize); }},
        {"mainDisplay", [&program, p] { return checkState(p->mainDisplay); }},
        {"fontSizeField", [&program, p] { return p->fontSizeField->text(); }},
        {"pausedLabel", [&program, p] { return QString(p->pausedLabel->isHidden() ? "hidden" : "shown"); }},
        {"TimeOnScreen",
         [] {
             // Lists every checked time-on-screen menu item, so more than one tick would show as
             // e.g. "Normal,Shorter".
             QStringList checked;
             for (const char* n : {"TimeOnScreenNormal", "TimeOnScreenShorter", "TimeOnScreenShortest"})
                 if (MainMenu::instance().item(commandNamed(QLatin1String(n)))->isChecked())
                     checked << QLatin1String(n).mid(12);
             return checked.join(',');
         }},
        {"flashTime", [&program, p] { return QString::number(program.scheduler().timeOnScreen()); }},
        {"nextFlashTimer",
         [&program, p] {
             // Gives e.g. "running 1000": whether the timer runs, then its interval.
             return QStringLiteral("%1 %2")
                 .arg(program.scheduler().nextFlashTimer().isActive() ? "running" : "stopped")
                 .arg(program.scheduler().nextFlashTimer().interval());
         }},
        {"minimizeTimer", [&program, p] { return QString::number(p->minimizeTimer->isActive()); }},
        {"position",
         [&program, p] {
             // Left then top; the settings file keeps the opposite order, so a stored "120,40"
             // shows here as "40,120".
             return QStringLiteral("%1,%2").arg(p->geometry().left()).arg(p->geometry().top());
         }},
        // What the native window was given, not the number the overlay keeps.
        {"opacity",
         [&program] {
             // Four significant digits, so 128 / 255 = 0.50196… prints as "0.502".
             return QString::number(program.scheduler().mainOverlay()->window()->opacity(), 'g', 4);
         }},
        {"nextInterval", [&program] { return QString::number(program.scheduler().nextInterval()); }},
    };
    // An unknown name gives "?", so a misspelt table entry fails its comparison instead of
    // crashing.
    return d.value(what, [&program] { return QStringLiteral("?"); })();
}

void TestPanel::firstRun()
{
    QFETCH(QString, what);
    QFETCH(QString, expected);
    ControlPanel* panel = start();
    QVERIFY(panel);
    QCOMPARE(describe(m_program, panel, what), expected);
}

void TestPanel::restoredSettings()
{
    // Two displays so the external overlay exists and the main display box can stay unticked.
    m_desktop->frames = {QRect(0, 0, 1440, 900), QRect(1440, 0, 1280, 800)};
    writePrefs(settingsText({.position = "120,40",
                             .periodBetweenFlashes = "777",
                             .darkness = "128",
                             .order = "ListOrder",
                             .color = "255\t0\t12",
                             .fontSize = "7",
                             .intervalMin = "25000",
                             .intervalMax = "3000",
                             .autoMinimize = "True",
                             .reverseMode = "true",
                             .mainDisplay = "False",
                             .timeOnScreen = "Shortest"}));
    ControlPanel* panel = start();
    // Readouts are whole seconds: 25000 shows 25 and 3000 shows 3, and min above max shows the
    // warning. Darkness 128 gives 50 % and the grey sample 255 − 128 = 127 (#7f7f7f). "255 0 12"
    // becomes #ff000c. Shortest gives a flash time of 16, against 36 for Normal.
    const QList<std::pair<const char*, const char*>> expected{
        {"position", "40,120"},        {"minSlider", "25000"},      {"maxSlider", "3000"},
        {"minReadout", "25"},          {"maxReadout", "3"},         {"intervalWarning", "shown"},
        {"darknessSlider", "128"},     {"darknessReadout", "50 %"}, {"darknessSample", "#7f7f7f"},
        {"opacity", "0.502"},          {"colorSwatch", "#ff000c"},  {"textColor", "#ff000c"},
        {"listOrderButton", "ticked"}, {"randomReverse", "ticked"}, {"autoMinimize", "ticked"},
        {"minimizeTimer", "1"},        {"fontSizeField", "7"},      {"mainDisplay", "unticked"},
        {"TimeOnScreen", "Shortest"},  {"flashTime", "16"},
    };
    // The name is appended to both sides so a failing comparison shows which entry differs.
    for (const auto& [what, value] : expected)
        QCOMPARE(describe(m_program, panel, what) + " " + what, QString(value) + " " + what);
    QVERIFY(m_program.scheduler().externalOverlay());
    // The external overlay gets the same opacity as the main one, darkness divided by 255.
    QCOMPARE(m_program.scheduler().externalOverlay()->window()->opacity(), 128 / 255.0);
    QCOMPARE(fileValue(m_program.settings(), "MyMode"), QStringLiteral("ListOrder"));
    // The file form is rewritten: the stored lowercase "true" comes back as "True".
    QCOMPARE(fileValue(m_program.settings(), "ReverseMode"), QStringLiteral("True"));
    QVERIFY(!m_program.settings().mainDisplay());
}

void TestPanel::handlersRunForUnchangedValues()
{
    // The opening assigns the values the controls already hold; the handlers must still run.
    App& app = m_program.application();
    // Empties the values so any value found afterwards was written by the panel's opening.
    m_program.settings().setValues({});
    m_program.settings().setDarkness(255);
    app.createOverlays(QSize(100, 100));
    // An opacity that darkness 255 would not give; if the darkness handler runs, the window ends
    // at 1.0.
    m_program.scheduler().mainOverlay()->setOpacity(0.25);
    m_program.settings().setOrder(Settings::Order::Random);
    m_program.settings().setFontSize(20, QStringLiteral("20 points"));
    // Opens the panel directly, without the program's start-up, over the values set above.
    ControlPanel* panel = m_program.openPanel();
    QCOMPARE(panel->minReadout->text(), QStringLiteral("14"));
    QCOMPARE(panel->maxReadout->text(), QStringLiteral("20"));
    QCOMPARE(m_program.scheduler().mainOverlay()->window()->opacity(), 1.0);
    QCOMPARE(panel->darknessReadout->text(), QStringLiteral("100 %"));
    // ReverseMode was not among the values set here, so "False" must come from the reverse box's
    // handler.
    QCOMPARE(fileValue(m_program.settings(), "ReverseMode"), QStringLiteral("False"));
    QCOMPARE(m_program.settings().mainDisplay(), true);
    // The font size field's handler ran too.
    QCOMPARE(fileValue(m_program.settings(), "ThisFontSize"), QStringLiteral("20"));
}

void TestPanel::redDotOnWholeSeconds_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("dot");
    // The dot compares whole seconds: 14500 and 14200 both read 14, so min above max by 300 shows
    // no dot.
    QTest::newRow("14500 vs 14200: same second") << 14500 << 14200 << false;
    // 15 against 14 whole seconds, so one millisecond of difference is enough.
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
    panel->minSlider->setValue(min);
    panel->maxSlider->setValue(max);
    // isVisibleTo asks about the panel itself, which the test never shows.
    QCOMPARE(panel->intervalWarning->isVisibleTo(panel), dot);
    QCOMPARE(m_program.settings().intervalMin(), min);
    QCOMPARE(m_program.settings().intervalMax(), max);
    // The next interval falls between the two values whichever of them is larger.
    QVERIFY(m_program.scheduler().nextInterval() >= qMin(min, max) &&
            m_program.scheduler().nextInterval() <= qMax(min, max));
    // Dragging either back clears it.
    panel->minSlider->setValue(2000);
    QVERIFY(panel->intervalWarning->isHidden());
}

void TestPanel::darkness_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("readout");
    QTest::addColumn<int>("grey");
    // The readout drops the fraction of value × 100 / 255: 128 gives 50, 1 gives 0 and 254 gives
    // 99. The sample's grey is 255 − value.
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
    // Two displays so the external overlay exists and its opacity can be checked too.
    m_desktop->frames = {QRect(0, 0, 1440, 900), QRect(1440, 0, 1280, 800)};
    ControlPanel* panel = start();
    panel->darknessSlider->setValue(value);
    QCOMPARE(panel->darknessReadout->text(), readout);
    QCOMPARE(panel->darknessSample->palette().color(QPalette::WindowText), QColor(grey, grey, grey));
    QCOMPARE(m_program.scheduler().mainOverlay()->window()->opacity(), value / 255.0);
    QCOMPARE(m_program.scheduler().externalOverlay()->window()->opacity(), value / 255.0);
    QCOMPARE(m_program.settings().darkness(), value);
}

void TestPanel::slidersAreHeardAsTheirReadouts()
{
    // A screen reader reads and sets the number the readout beside the slider shows.
    ControlPanel* panel = start();
    const QList<std::tuple<ReadoutSlider*, QLabel*, QString>> sliders{
        {panel->minSlider, panel->minReadout, ""},
        {panel->maxSlider, panel->maxReadout, ""},
        {panel->darknessSlider, panel->darknessReadout, " %"}};
    for (const auto& [slider, readout, unit] : sliders) {
        // The accessible value is in readout units (seconds or percent), not the slider's own
        // units.
        QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(slider)->valueInterface();
        QVERIFY(value);
        const int low = value->minimumValue().toInt();
        const int high = value->maximumValue().toInt();
        QCOMPARE(readout->text(), QString::number(value->currentValue().toInt()) + unit);
        // Sets every value from the lowest to the highest and checks that the readout follows each
        // one.
        for (int shown = low; shown <= high; ++shown) {
            value->setCurrentValue(shown);
            QCOMPARE(readout->text(), QString::number(shown) + unit);
            QCOMPARE(value->currentValue().toInt(), shown);
        }
    }
    // The last value set is the accessible maximum, which maps back to slider position 255.
    QCOMPARE(panel->darknessSlider->value(), 255);
}

void TestPanel::colorPicker()
{
    ControlPanel* panel = start();
    // The answer is queued before the click; the colour dialog call takes it from the queue.
    m_desktop->colorAnswers.enqueue(QColor(10, 200, 30));
    QTest::mouseClick(panel->colorButton, Qt::LeftButton);
    // The dialog was asked exactly once, with this title.
    QCOMPARE(m_desktop->colorPrompts, QStringList{"Select a Color"});
    QCOMPARE(panel->colorSwatch->fillColor(), QColor(10, 200, 30));
    QCOMPARE(m_program.settings().color(), QColor(10, 200, 30));
    // The file keeps the colour as tab-separated red, green and blue.
    QCOMPARE(fileValue(m_program.settings(), "RGBcolor"), QStringLiteral("10\t200\t30"));
    QCOMPARE(panel->colorButton->accessibleDescription(),
             QStringLiteral("Text color: red 10, green 200, blue 30"));

    // Cancelled: the colour stays, in the tab-separated form even when it came from the comma default.
    m_desktop = &m_program.restart();
    panel = start();
    QCOMPARE(fileValue(m_program.settings(), "RGBcolor"), QStringLiteral("0,0,0"));
    QTest::mouseClick(panel->colorButton, Qt::LeftButton);
    QCOMPARE(m_program.settings().color(), QColor(0, 0, 0));
    QCOMPARE(fileValue(m_program.settings(), "RGBcolor"), QStringLiteral("0\t0\t0"));
}

void TestPanel::arrows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("expected");
    // The field keeps to 0..20 with the arrows. Text that isn't a number counts as 0, so Up gives
    // "1" and Down leaves it unchanged. A fraction is cut before the step (7.9 → 7 → 6), and a
    // typed 25 above the range still steps down by one.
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
    panel->fontSizeField->setText(text);
    // upButton and downButton are taken from fontSizeArrows, and the result is read back from the
    // field's text.
    QAbstractButton* arrow = up ? panel->fontSizeArrows->upButton() : panel->fontSizeArrows->downButton();
    QTest::mouseClick(arrow, Qt::LeftButton);
    QCOMPARE(panel->fontSizeField->text(), expected);
}

void TestPanel::fontSizeFieldTakesTheKeyboard_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("focusStays");
    // End then two Backspaces empties a two-digit value such as "20".
    const QList<int> clear{Qt::Key_End, Qt::Key_Backspace, Qt::Key_Backspace};
    QTest::newRow("15 typed") << "20" << (clear + QList<int>{Qt::Key_1, Qt::Key_5}) << "15" << true;
    QTest::newRow("Up") << "7" << QList<int>{Qt::Key_Up, Qt::Key_Up} << "9" << true;
    QTest::newRow("Down") << "7" << QList<int>{Qt::Key_Down} << "6" << true;
    QTest::newRow("Up stops at 20") << "20" << QList<int>{Qt::Key_Up} << "20" << true;
    QTest::newRow("Down stops at 0") << "0" << QList<int>{Qt::Key_Down} << "0" << true;
    // An empty field becomes 0 when the focus leaves it; non-numeric text such as "x" is kept as
    // typed.
    QTest::newRow("emptied, then Tab: 0") << "20" << (clear + QList<int>{Qt::Key_Tab}) << "0" << false;
    QTest::newRow("text left as typed")
        << "20" << (clear + QList<int>{Qt::Key_X, Qt::Key_Tab}) << "x" << false;
}

void TestPanel::fontSizeFieldTakesTheKeyboard()
{
    // Every change applies at once, and the focus stays in the field while the user types.
    QFETCH(QString, text);
    QFETCH(QList<int>, keys);
    QFETCH(QString, expected);
    QFETCH(bool, focusStays);
    ControlPanel* panel = start();
    panel->show();
    // The window must be active before focus and key clicks reach the field.
    QApplication::setActiveWindow(panel);
    QVERIFY(QTest::qWaitForWindowActive(panel));
    panel->fontSizeField->setText(text);
    panel->fontSizeField->setFocus();
    for (int key : keys) {
        // Keys go to whichever widget holds the focus, so a Tab moves it on and the keys after it
        // would land elsewhere.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // After every key other than Tab, the focus is still in the field and the file already
        // holds exactly what the field shows.
        if (key != Qt::Key_Tab) {
            QCOMPARE(QApplication::focusWidget(), panel->fontSizeField);
            QCOMPARE(fileValue(m_program.settings(), "ThisFontSize"), panel->fontSizeField->text());
        }
    }
    QCOMPARE(panel->fontSizeField->text(), expected);
    QCOMPARE(fileValue(m_program.settings(), "ThisFontSize"), expected);
    QCOMPARE(QApplication::focusWidget() == panel->fontSizeField, focusStays);
}

void TestPanel::tabLandsOnTheChosenOrder_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("clickTheOther");
    QTest::newRow("Random") << "Random" << false;
    QTest::newRow("List Order") << "ListOrder" << false;
    QTest::newRow("Random, then List Order clicked") << "Random" << true;
}

void TestPanel::tabLandsOnTheChosenOrder()
{
    QFETCH(QString, order);
    QFETCH(bool, clickTheOther);
    // The stored order decides which radio button starts checked.
    writePrefs("#MyMode " + order.toUtf8() + "\n");
    ControlPanel* panel = start();
    panel->show();
    QApplication::setActiveWindow(panel);
    QVERIFY(QTest::qWaitForWindowActive(panel));
    QAbstractButton* chosen = order == "Random" ? panel->randomButton : panel->listOrderButton;
    QVERIFY(chosen->isChecked());
    if (clickTheOther) {
        // Clicking the other button checks it; the tab stop must then follow to the new choice.
        chosen = chosen == panel->randomButton ? panel->listOrderButton : panel->randomButton;
        QTest::mouseClick(chosen, Qt::LeftButton);
        QVERIFY(chosen->isChecked());
    }
    // Into the group from before it and from after it.
    panel->randomReverse->setFocus();
    QTest::keyClick(panel->randomReverse, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), chosen);
    panel->minSlider->setFocus();
    QTest::keyClick(panel->minSlider, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), chosen);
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
    // Displays side by side, each 1440 wide, starting at x = 0.
    for (int i = 0; i < count; ++i)
        m_desktop->frames << QRect(1440 * i, 0, 1440, 900);
    // Stores "main display off" to see when the stored value is kept.
    writePrefs("#MainDisplayFlag False\n#MyTime2Min 14000\n#MyTime2Max 20000\n#Darkness 255\n");
    ControlPanel* panel = start();
    // With one display the box is forced on and disabled. With two or three it shows the stored
    // "off", but only two displays give an external window.
    QCOMPARE(checkState(panel->mainDisplay), box);
    QCOMPARE(m_program.settings().mainDisplay(), count == 1);
    QCOMPARE(bool(m_program.scheduler().externalOverlay()), external);

    if (count > 1) {
        // The first click turns the main display on; the overlay is then shown by hand.
        QTest::mouseClick(panel->mainDisplay, Qt::LeftButton);
        QVERIFY(m_program.settings().mainDisplay());
        m_program.scheduler().mainOverlay()->show();
        QTest::mouseClick(panel->mainDisplay, Qt::LeftButton);
        // Unticking hides an overlay that is already on screen, not only the flashes that come
        // later.
        QVERIFY(!m_program.settings().mainDisplay());
        QVERIFY(!m_program.scheduler().mainOverlay()->isShown()); // hidden at once
    }
}

void TestPanel::positionOnAMissingDisplay_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("position");
    // Stored as top,left, shown as left,top.
    QTest::newRow("on the main display") << QByteArray("400,900") << "900,400";
    // Placed where it fits: the available area starts below the top bar.
    // A window manager's title bar goes above: the first run's place where it would be off the top.
    QTest::newRow("partly off the top") << QByteArray("-100,20") << "10,70";
    QTest::newRow("at the very top") << QByteArray("0,0") << "10,70";
    QTest::newRow("above and left") << QByteArray("-10,-300") << "10,70";
    QTest::newRow("numbers beyond any screen") << QByteArray("99999999999999999999,1e308") << "10,70";
    // Partly below the screen, the panel keeps its left edge of 900 and its top is pulled up to
    // 495.
    QTest::newRow("partly off the bottom") << QByteArray("800,900") << "900,495";
    QTest::newRow("on a second display now gone") << QByteArray("100,2000") << "10,70";
    QTest::newRow("far above") << QByteArray("-5000,10") << "10,70";
}

void TestPanel::positionOnAMissingDisplay()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, position);
    // Interval values are written too, so the start-up reads a full set and not only a position.
    writePrefs("#Window1Position " + stored + "\n#MyTime2Min 14000\n#MyTime2Max 20000\n");
    ControlPanel* panel = start();
    QCOMPARE(describe(m_program, panel, "position"), position);
    // And saved as it opened.
    const QPoint saved = m_program.settings().panelPlace();
    // Whatever place the panel opened at is also what the settings now hold.
    QCOMPARE(QStringLiteral("%1,%2").arg(saved.x()).arg(saved.y()), position);
}

void TestPanel::pauseShowsPaused()
{
    ControlPanel* panel = start();
    // All four keys are reported held when the scheduler next polls.
    m_desktop->keys = {true, true, true, true};
    m_program.scheduler().pollPauseKeys();
    QVERIFY(m_program.scheduler().isPaused());
    QVERIFY(panel->pausedLabel->isVisibleTo(panel));
    QCOMPARE(panel->pausedLabel->text(), QStringLiteral("Paused"));
    // The paused label reads "Paused" in red.
    QCOMPARE(panel->pausedLabel->palette().color(QPalette::WindowText), QColor(Qt::red));
    // A second poll with the keys still held changes nothing until the latch is released.
    m_program.scheduler().pollPauseKeys(); // still held: latched, no change
    QVERIFY(panel->pausedLabel->isVisibleTo(panel));
    m_program.scheduler().releaseLatch();
    // With the latch released, the same held keys toggle the pause off again.
    m_program.scheduler().pollPauseKeys();
    QVERIFY(!m_program.scheduler().isPaused());
    QVERIFY(panel->pausedLabel->isHidden());
}

void TestPanel::emptyMessageFileStartsWithTheDefaultList_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty") << QByteArray();
    // Blank lines, including a CRLF one, count as no messages at all.
    QTest::newRow("blank lines only") << QByteArray("\n\r\n\n");
}

// The start-up repairs the table before the control panel opens: the panel never finds it empty, so
// flashing starts at once and no maintenance window opens.
void TestPanel::emptyMessageFileStartsWithTheDefaultList()
{
    QFETCH(QByteArray, file);
    writeFile(MessageStore::filePath(), file);
    ControlPanel* panel = start();
    QVERIFY(panel && panel->isVisible());
    // The user gets exactly one notice, and no editor window opens.
    QCOMPARE(m_desktop->messages, QStringList{"There are no messages.  I am using the default messages."});
    QVERIFY(!m_program.windows().messageEditor());
    QCOMPARE(m_program.messages().rowCount(), int(defaultMessageList().size()));
    // The default list is written back to the file, one line per message.
    QCOMPARE(readFile(MessageStore::filePath()).count('\n'), defaultMessageList().size());
    QVERIFY(!m_program.scheduler().messages().isEmpty());
    // The scheduler flashes the same texts the store holds, and its timer is already running.
    QCOMPARE(m_program.scheduler().messages(), m_program.messages().flashTexts());
    QVERIFY(m_program.scheduler().nextFlashTimer().isActive());
}

void TestPanel::autoMinimizeMinimizesAfterOpening()
{
    // The stored flag makes the panel minimize on its own shortly after opening; QTRY waits for
    // that.
    writePrefs("#MyAutoMin True\n");
    ControlPanel* panel = start();
    QVERIFY(panel->autoMinimize->isChecked());
    QTRY_VERIFY(panel->isMinimized());

    // Ticked during a run, it only takes effect at the next start.
    m_desktop = &m_program.restart();
    // Without a settings file, the restarted run is a first run with auto-minimize off.
    QFile::remove(Settings::filePath());
    panel = start();
    QTest::mouseClick(panel->autoMinimize, Qt::LeftButton);
    // A short wait gives a timer started by the click a chance to fire; none does, and none is
    // running.
    QTest::qWait(20);
    QVERIFY(!panel->isMinimized());
    QVERIFY(!panel->minimizeTimer->isActive());
}

void TestPanel::everySettingSurvivesQuitAndRestart()
{
    // Both runs need the same two displays, so the list is set again after the restart.
    const QList<QRect> twoDisplays{QRect(0, 0, 1440, 900), QRect(1440, 0, 1280, 800)};
    m_desktop->frames = twoDisplays;
    ControlPanel* panel = start();

    // Everything through the real controls and menus.
    panel->setGeometry(QRect(QPoint(222, 111), panel->size()));
    panel->minSlider->setFocus();
    panel->minSlider->setValue(3000);
    // One step right from 3000 gives 3001.
    QTest::keyClick(panel->minSlider, Qt::Key_Right); // line step 1
    panel->maxSlider->setValue(29000);
    // PageDown from 29000 with a page step of 20 gives 28980, which reads as 28 whole seconds.
    QTest::keyClick(panel->maxSlider, Qt::Key_PageDown); // page step 20
    // Darkness 100 reads as 39 %, since 100 × 100 / 255 is 39.2.
    panel->darknessSlider->setValue(100);
    m_desktop->colorAnswers.enqueue(QColor(1, 2, 3));
    QTest::mouseClick(panel->colorButton, Qt::LeftButton);
    QTest::mouseClick(panel->listOrderButton, Qt::LeftButton);
    QTest::mouseClick(panel->randomReverse, Qt::LeftButton);
    QTest::mouseClick(panel->autoMinimize, Qt::LeftButton);
    QTest::mouseClick(panel->mainDisplay, Qt::LeftButton);
    // Two clicks down from the first run's 20 give 18.
    QTest::mouseClick(panel->fontSizeArrows->downButton(), Qt::LeftButton);
    QTest::mouseClick(panel->fontSizeArrows->downButton(), Qt::LeftButton);
    // Shorter gives a flash time of 26.
    MainMenu::instance().item(MenuCommand::TimeOnScreenShorter)->trigger();
    // Closing the panel ends the run and writes the settings file.
    panel->close(); // quits through the shutdown sequence

    QFile f(Settings::filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The position is the file's first line, stored as top,left: 111,222.
    QCOMPARE(QString::fromUtf8(f.readAll()).split('\n').first(), QStringLiteral("#Window1Position 111,222"));

    // A new services object comes back from restart, so the frames are set again on it.
    m_desktop = &m_program.restart();
    m_desktop->frames = twoDisplays;
    panel = start();
    const QList<std::pair<const char*, const char*>> expected{
        {"position", "222,111"},     {"minSlider", "3001"},       {"maxSlider", "28980"},
        {"minReadout", "3"},         {"maxReadout", "28"},        {"darknessSlider", "100"},
        {"darknessReadout", "39 %"}, {"colorSwatch", "#010203"},  {"listOrderButton", "ticked"},
        {"randomReverse", "ticked"}, {"autoMinimize", "ticked"},  {"mainDisplay", "unticked"},
        {"fontSizeField", "18"},     {"TimeOnScreen", "Shorter"}, {"flashTime", "26"},
    };
    for (const auto& [what, value] : expected)
        QCOMPARE(describe(m_program, panel, what) + " " + what, QString(value) + " " + what);
}

QTEST_MAIN(TestPanel)
#include "test_panel.moc"
