/*
 * Exercises the message-flashing cycle through the program's real start-up. Each test writes its
 * own message file, and optionally a preferences file, then starts the program through
 * ProgramFixture. It switches off the flash timer, seeds the two random generators, and then calls
 * the panel's timer actions directly. The checks read FlashState's and Settings' static fields, so
 * each test's start sets them up again, while init and cleanup wrap every test function in fixture
 * setup and teardown. ScriptedDesktop supplies the held keys, key-change reports and display
 * frames, and a few tests let real timers run and wait on them with QTRY macros.
 */
#include "app/App.h"
#include "flash/FlashChoices.h"
#include "flash/FlashOverlay.h"
#include "flash/FlashState.h"
#include "messages/MessageStore.h"
#include "settings/Settings.h"
#include "support/ProgramFixture.h"
#include "support/ScriptedDesktop.h"
#include "support/TestEnv.h"
#include "ui/ControlPanel.h"
#include "ui/Windows.h"

#include <QFile>
#include <QtTest>
#include <functional>
#include <memory>

// Passed to start as the settings callback, so it runs after Settings::setDefaults and its mode
// goes into the preferences file that start-up reads.
static void inListOrder()
{
    Settings::MyMode = QStringLiteral("ListOrder");
}

// The real start-up with a message file of our own, then the flash cycle driven tick by tick.
class TestFlashCycle : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nextRow_data();
    void nextRow();
    void timeOnScreenTable_data();
    void timeOnScreenTable();
    void listOrder_data();
    void listOrder();
    void randomOrder();
    void randomReverse();
    void pauseShortcutAndLatch();
    void pausedTickChangesNothing();
    void keysSampledOnlyWhileHeld();
    void pauseCommands_data();
    void pauseCommands();
    void commandsDuringStartUpWait();
    void timeOnScreen_data();
    void timeOnScreen();
    void easterEgg();
    void intervals_data();
    void intervals();
    void noFlashTextTick();
    void externalDisplay();
    void realTimersShowAndHide();

private:
    // Starts the program; `settings` changes the default settings written to the preferences file.
    void start(const QByteArray& messageFile, const std::function<void()>& settings = {});
    // Fires the flash tick count times and collects FlashState::TheText after each one, so an
    // empty string records a tick that showed nothing.
    QStringList ticks(int count);
    // The cast holds only while the installed desktop is a ScriptedDesktop; every use here scripts
    // its keys, frames or key-change reports.
    ScriptedDesktop& desktop() { return static_cast<ScriptedDesktop&>(Desktop::instance()); }
    ControlPanel* panel() { return m_program.windows().controlPanel(); }
    MessageStore& messages() { return m_program.messages(); }

    // Declared before m_program, so it is constructed first and destroyed last.
    TestHome m_home;
    ProgramFixture m_program;
};

void TestFlashCycle::init()
{
    m_program.setup();
}

void TestFlashCycle::cleanup()
{
    m_program.teardown();
}

void TestFlashCycle::start(const QByteArray& messageFile, const std::function<void()>& settings)
{
    // Written before start so that start-up loads this message file.
    writeFile(MessageStore::filePath(), messageFile);
    // With no callback, no preferences file is written here; randomOrder shows the mode is then
    // Random.
    if (settings) {
        // Resetting first means that only the callback's changes differ from the defaults in the
        // written file.
        Settings::setDefaults();
        settings();
        writeFile(Settings::filePath(),
                  Settings::prefsLines(70, 10, QStringLiteral("20")).join(QLatin1Char('\n')).toUtf8());
    }
    m_program.start();
    QVERIFY(panel());
    // The test fires the ticks itself.
    panel()->FlashTimer->setMode(Timer::Off);
    // Replaced after start-up, so the random order, reversal and interval draws in each test begin
    // from fixed seeds, whatever start-up itself drew.
    FlashState::R = std::make_unique<Random>(7u);
    FlashState::RTimeBetweenFlashes = std::make_unique<Random>(11u);
}

QStringList TestFlashCycle::ticks(int count)
{
    QStringList shown;
    for (int i = 0; i < count; ++i) {
        panel()->FlashTimer_Action();
        shown << FlashState::TheText;
    }
    return shown;
}

// The choice of the next row alone, without a window: list order steps on and wraps, random order
// draws inside the rows and keeps the position.
void TestFlashCycle::nextRow_data()
{
    // count is the number of rows and position is passed by reference; rows lists the successive
    // results and after is the position left behind. In "list order wraps", position 0 of 3 gives
    // 1, 2, 0, 1 and ends at 1; in "no rows", -1 comes back and position 2 is untouched.
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("random");
    QTest::addColumn<int>("position");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("after");
    QTest::newRow("list order wraps") << 3 << false << 0 << QList<int>{1, 2, 0, 1} << 1;
    QTest::newRow("one row") << 1 << false << 0 << QList<int>{0, 0} << 0;
    QTest::newRow("past the end starts over") << 3 << false << 5 << QList<int>{0} << 0;
    QTest::newRow("no rows") << 0 << false << 2 << QList<int>{-1, -1} << 2;
    QTest::newRow("random, no rows") << 0 << true << 2 << QList<int>{-1} << 2;
}

void TestFlashCycle::nextRow()
{
    QFETCH(int, count);
    QFETCH(bool, random);
    QFETCH(int, position);
    QFETCH(QList<int>, rows);
    QFETCH(int, after);
    // Seed 7, the same seed that start gives FlashState::R.
    Random generator(7u);
    QList<int> chosen;
    for (qsizetype i = 0; i < rows.size(); ++i)
        chosen << FlashChoices::nextRow(count, random, position, generator);
    QCOMPARE(chosen, rows);
    QCOMPARE(position, after);

    // Random order: every row can come, none outside, the position stays.
    QSet<int> seen;
    // Deliberately outside rows 0..2: random order must still draw only inside the rows and leave
    // the position as it was.
    int kept = 4;
    // With 200 draws over 3 rows and a fixed seed, every row is expected to appear.
    for (int i = 0; i < 200; ++i)
        seen << FlashChoices::nextRow(3, true, kept, generator);
    QCOMPARE(seen, (QSet<int>{0, 1, 2}));
    QCOMPARE(kept, 4);
}

void TestFlashCycle::timeOnScreenTable_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("period");
    // Matching ignores case, and unknown or empty settings fall back to Normal's 36.
    QTest::newRow("Normal") << "Normal" << 36;
    QTest::newRow("Shorter") << "Shorter" << 26;
    QTest::newRow("shortest, any case") << "sHORTEST" << 16;
    QTest::newRow("unknown") << "Very short" << 36;
    QTest::newRow("empty") << "" << 36;
}

void TestFlashCycle::timeOnScreenTable()
{
    QFETCH(QString, setting);
    QFETCH(int, period);
    QCOMPARE(FlashChoices::timeOnScreenPeriod(setting), period);
}

void TestFlashCycle::listOrder_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("shown");
    // The "*K" line with 2 is a category line as in noFlashTextTick, and X with 0 is not flashed,
    // leaving A, B, C. The position starts at 0 and steps before showing, so the first tick gives
    // B.
    QTest::newRow("A B C: starts at the second")
        << QByteArray("*K\t2\nA\t1\nX\t0\nB\t1\nC\t1\n") << QStringList{"B", "C", "A", "B", "C", "A", "B"};
    // With one row, list order wraps straight back to A on every tick.
    QTest::newRow("single message") << QByteArray("A\t1\n") << QStringList{"A", "A", "A"};
}

void TestFlashCycle::listOrder()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, shown);
    start(file, inListOrder);
    QCOMPARE(ticks(int(shown.size())), shown);
}

void TestFlashCycle::randomOrder()
{
    start("A\t1\nB\t1\nC\t1\n");
    QCOMPARE(Settings::MyMode, QStringLiteral("Random"));
    const QStringList shown = ticks(300);
    for (const char* text : {"A", "B", "C"})
        QVERIFY2(shown.count(QLatin1String(text)) > 50, text);
    // Random order leaves the list position at 0.
    QCOMPARE(FlashState::SuggestionNumber, 0);

    // The list shrinks below the list position: list order starts again at the top.
    Settings::MyMode = QStringLiteral("ListOrder");
    FlashState::SuggestionNumber = 2;
    // Removing row 2 leaves A and B, so position 2 is past the end and starts over: the next rows
    // are 0 and 1, giving A then B.
    messages().model()->removeMessageRow(2);
    messages().save();
    QCOMPARE(ticks(2), (QStringList{"A", "B"}));

    messages().model()->setRows({MessageRow::message(QStringLiteral("Only"))});
    messages().save();
    // With a single row both orders can only give Only, whatever the mode's spelling.
    Settings::MyMode = QStringLiteral("random");
    QCOMPARE(ticks(3), (QStringList{"Only", "Only", "Only"}));
}

void TestFlashCycle::randomReverse()
{
    // The text holds a multi-byte character and a character outside the BMP, so reversal must keep
    // whole characters, as the expected "b🙂ñA" shows.
    start(QStringLiteral("Añ🙂b\t1\n").toUtf8(), inListOrder);

    // Unticked, the tick never asks R: its sequence is untouched.
    ticks(20);
    // The next draw matches a fresh generator with the same seed, which proves the 20 ticks drew
    // nothing from R.
    QCOMPARE(FlashState::R->InRange(0, 1000000), Random(7u).InRange(0, 1000000));

    Controls::setChecked(panel()->RandomReverse, true);
    const QStringList shown = ticks(200);
    const qsizetype reversed = shown.count(QStringLiteral("b🙂ñA"));
    // Every tick shows one of the two forms and nothing else.
    QCOMPARE(reversed + shown.count(QStringLiteral("Añ🙂b")), shown.size());
    // Half of 200 is 100; the bounds 60 to 140 allow for variation in the seeded draws.
    QVERIFY2(reversed > 60 && reversed < 140, qPrintable(QString::number(reversed)));
}

void TestFlashCycle::pauseShortcutAndLatch()
{
    start("A\t1\n");
    ControlPanel* p = panel();
    QVERIFY(p->PauseFlag->isHidden());
    QCOMPARE(p->PauseFlag->text(), QStringLiteral("Paused"));

    desktop().keys = {true, true, true, false}; // three keys are not the shortcut
    p->SampleTimer_Action();
    QVERIFY(!FlashState::Pause);

    // The full four-key chord toggles Pause, shows the flag and sets Latch, which starts a
    // single-shot 500 ms latch timer.
    desktop().keys = {true, true, true, true};
    p->SampleTimer_Action();
    QVERIFY(FlashState::Pause);
    QVERIFY(!p->PauseFlag->isHidden());
    QVERIFY(FlashState::Latch);
    QCOMPARE(p->LatchTimer->mode(), Timer::Single);
    QCOMPARE(p->LatchTimer->period(), 500);

    p->SampleTimer_Action(); // still held, latched
    QVERIFY(FlashState::Pause);

    // Firing the latch by hand frees it, so the next sample with the keys still held toggles Pause
    // back off.
    p->LatchTimer_Action();
    QVERIFY(!FlashState::Latch);
    p->SampleTimer_Action();
    QVERIFY(!FlashState::Pause);
    QVERIFY(p->PauseFlag->isHidden());

    // The real timers: held keys toggle again once the latch has run out.
    p->LatchTimer_Action();
    QCOMPARE(p->SampleTimer->mode(), Timer::Multiple);
    QCOMPARE(p->SampleTimer->period(), 50);
    QTRY_VERIFY_WITH_TIMEOUT(FlashState::Pause, 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!FlashState::Pause, 2000);
    desktop().keys = {};
}

// Where key changes are reported, the keys are sampled only while one of them is held.
void TestFlashCycle::keysSampledOnlyWhileHeld()
{
    // Set before start so the panel leaves sampling off until a key change is reported.
    desktop().reportsKeyChanges = true;
    start("A\t1\n");
    ControlPanel* p = panel();
    QCOMPARE(p->SampleTimer->mode(), Timer::Off);
    desktop().keys = {false, false, false, true};
    // One held key is enough to start sampling at 50 ms.
    desktop().keysChanged();
    QCOMPARE(p->SampleTimer->mode(), Timer::Multiple);
    QCOMPARE(p->SampleTimer->period(), 50);
    desktop().keys = {true, true, true, true};
    desktop().keysChanged();
    // The real sample timer sees the chord and toggles Pause.
    QTRY_VERIFY_WITH_TIMEOUT(FlashState::Pause, 1000);
    QVERIFY(FlashState::Latch);
    desktop().keys = {};
    // Releasing all keys stops sampling, and Pause stays on because only the chord toggles it.
    desktop().keysChanged();
    QCOMPARE(p->SampleTimer->mode(), Timer::Off);
    QVERIFY(FlashState::Pause);
}

void TestFlashCycle::pauseCommands_data()
{
    QTest::addColumn<bool>("pausedBefore");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("pausedAfter");
    // toggle-pause flips the state, while pause and resume are idempotent.
    QTest::newRow("toggle pauses") << false << "toggle-pause" << true;
    QTest::newRow("toggle resumes") << true << "toggle-pause" << false;
    QTest::newRow("pause") << false << "pause" << true;
    QTest::newRow("pause when paused") << true << "pause" << true;
    QTest::newRow("resume") << true << "resume" << false;
    QTest::newRow("resume when running") << false << "resume" << false;
}

// The commands of another start act as the pause keys do: the same flag, the same label, and the
// tick that follows obeys them.
void TestFlashCycle::pauseCommands()
{
    QFETCH(bool, pausedBefore);
    QFETCH(QString, command);
    QFETCH(bool, pausedAfter);
    start("A\t1\n");
    ControlPanel* p = panel();
    // The paused state is reached through the key path, and the latch is then released so that
    // only Pause remains set.
    if (pausedBefore) {
        desktop().keys = {true, true, true, true};
        p->SampleTimer_Action();
        desktop().keys = {};
        p->LatchTimer_Action();
    }
    QCOMPARE(FlashState::Pause, pausedBefore);

    QVERIFY(m_program.app->handleCommand(command));
    QCOMPARE(FlashState::Pause, pausedAfter);
    QCOMPARE(p->PauseFlag->isVisible(), pausedAfter);
    QVERIFY(!FlashState::Latch); // the keys stay free to toggle at once
    // Hidden first so the check below reflects this tick alone: a paused tick shows nothing.
    FlashState::w->Hide();
    p->FlashTimer_Action();
    QCOMPARE(FlashState::w->isShown(), !pausedAfter);

    // An unknown command returns false and leaves Pause unchanged.
    QVERIFY(!m_program.app->handleCommand(QStringLiteral("no-such-command")));
    QCOMPARE(FlashState::Pause, pausedAfter);
}

// A command that comes while start-up still runs (a message box's loop) waits for the panel.
void TestFlashCycle::commandsDuringStartUpWait()
{
    writeFile(MessageStore::filePath(), "A\t1\n");
    // The App is built without the fixture's start, so the command arrives before Event_Open has
    // created the panel.
    m_program.app = std::make_unique<App>();
    m_program.app->quit = [] {};
    // Accepted but held back: Pause is only applied once Event_Open has run.
    QVERIFY(m_program.app->handleCommand(QStringLiteral("pause")));
    QVERIFY(!FlashState::Pause);
    m_program.app->Event_Open();
    QVERIFY(FlashState::Pause);
    QVERIFY(panel()->PauseFlag->isVisible());

    panel()->showMinimized();
    // activate brings a minimised panel back to a visible, normal window.
    QVERIFY(m_program.app->handleCommand(QStringLiteral("activate")));
    QVERIFY(!panel()->isMinimized());
    QVERIFY(panel()->isVisible());
}

void TestFlashCycle::pausedTickChangesNothing()
{
    start("A\t1\nB\t1\n", inListOrder);
    FlashState::Pause = true;
    // Distinct values make any change by the paused tick visible.
    FlashState::TimerPeriod = 4321;
    panel()->FlashTimer->setPeriod(1234);
    panel()->FlashTimer_Action();
    QCOMPARE(panel()->FlashTimer->period(), 1234);
    QCOMPARE(FlashState::TimerPeriod, 4321);
    QCOMPARE(FlashState::SuggestionNumber, 0);
    QVERIFY(!FlashState::w->isShown());

    FlashState::Pause = false;
    panel()->FlashTimer_Action();
    // The unpaused tick applies the period drawn earlier, 4321, to the timer, and steps from
    // position 0 to row 1, B.
    QCOMPARE(panel()->FlashTimer->period(), 4321);
    QCOMPARE(FlashState::TheText, QStringLiteral("B"));
    QVERIFY(FlashState::w->isShown());
}

void TestFlashCycle::timeOnScreen_data()
{
    // Runs the same cases as timeOnScreenTable, but through the preferences file and start-up; an
    // empty QByteArray becomes an empty string.
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<int>("period");
    QTest::newRow("Normal") << QByteArray("Normal") << 36;
    QTest::newRow("Shorter") << QByteArray("Shorter") << 26;
    QTest::newRow("shortest, any case") << QByteArray("sHORTEST") << 16;
    QTest::newRow("unknown") << QByteArray("Short") << 36;
    QTest::newRow("empty") << QByteArray() << 36;
}

void TestFlashCycle::timeOnScreen()
{
    QFETCH(QByteArray, setting);
    QFETCH(int, period);
    start("A\t1\n", [&] { Settings::TimeOnScreen = QString::fromUtf8(setting); });
    // Both windows' hide timers get the period, and they stay off until a flash starts them.
    QCOMPARE(panel()->FlashTime->period(), period);
    QCOMPARE(panel()->FlashTime1->period(), period);
    QCOMPARE(panel()->FlashTime->mode(), Timer::Off);
}

void TestFlashCycle::easterEgg()
{
    start("A\t1\n", [] { Settings::TimeOnScreen = QStringLiteral("Shorter"); });
    // While the pointer is in the corner, both hide timers run for 1000 ms; leaving restores
    // Shorter's 26.
    panel()->EasterEgg_MouseEnter();
    QCOMPARE(panel()->FlashTime->period(), 1000);
    QCOMPARE(panel()->FlashTime1->period(), 1000);
    panel()->EasterEgg_MouseExit();
    QCOMPARE(panel()->FlashTime->period(), 26);

    // A Time On Screen command chosen while the pointer is in the corner applies at once.
    panel()->EasterEgg_MouseEnter();
    // A choice made while the pointer is in the corner takes effect at once (16) and is stored as
    // "Shortest".
    App::instance()->_TimeOnScreenShortest_Action();
    QCOMPARE(panel()->FlashTime->period(), 16);
    QCOMPARE(panel()->FlashTime1->period(), 16);
    QCOMPARE(Settings::TimeOnScreen, QStringLiteral("Shortest"));
}

void TestFlashCycle::intervals_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::newRow("both 2000") << 2000 << 2000;
    QTest::newRow("usual") << 14000 << 20000;
    // Even with min above max, the draws stay between 5000 and 20000, so the order of the sliders
    // does not matter.
    QTest::newRow("min above max") << 20000 << 5000;
}

void TestFlashCycle::intervals()
{
    QFETCH(int, min);
    QFETCH(int, max);
    start("A\t1\n");
    // The opening gives the first two ticks one second each.
    QCOMPARE(FlashState::TimerPeriod, 1000);
    QCOMPARE(panel()->FlashTimer->period(), 1000);
    Controls::setValue(panel()->Slider2Min, min);
    Controls::setValue(panel()->Slider2Max, max);
    for (int i = 0; i < 50; ++i) {
        // The period drawn on one tick becomes the timer's period on the next.
        const int drawn = FlashState::TimerPeriod;
        panel()->FlashTimer_Action();
        QCOMPARE(panel()->FlashTimer->period(), drawn);
        QVERIFY(FlashState::TimerPeriod >= qMin(min, max) && FlashState::TimerPeriod <= qMax(min, max));
    }
}

void TestFlashCycle::noFlashTextTick()
{
    // A category unticked in the open table leaves nothing to flash.
    start("*C\t2\nA\t1\n");
    // With its only message unticked, the category leaves flashTexts empty.
    messages().model()->setMessagesChecked(1, 1, false);
    messages().save();
    QVERIFY(messages().flashTexts().isEmpty());
    // Reversal is switched on as well, so the empty case is covered with it too.
    Controls::setChecked(panel()->RandomReverse, true);
    for (const char* mode : {"Random", "ListOrder"}) {
        Settings::MyMode = QLatin1String(mode);
        // Setting the period to 1 shows that a tick with nothing to flash still draws a fresh
        // period of at least 2000 in both modes.
        FlashState::TimerPeriod = 1;
        panel()->FlashTimer_Action();
        QCOMPARE(FlashState::TheText, QString());
        QVERIFY(FlashState::TimerPeriod >= 2000);
    }
}

void TestFlashCycle::externalDisplay()
{
    // A main display and a second display to its right, whose available area has no menu-bar
    // strip.
    desktop().frames = {QRect(0, 0, 1440, 900), QRect(1440, 0, 1920, 1080)};
    desktop().available = {QRect(0, 25, 1440, 875), QRect(1440, 0, 1920, 1080)};
    // With MainDisplayFlag false, flashes go to the external window w1 and not to w.
    start("A\t1\n", [] { Settings::MainDisplayFlag = false; });
    QVERIFY(FlashState::w1);

    panel()->FlashTimer_Action();
    QVERIFY(!FlashState::w->isShown());
    QVERIFY(FlashState::w1->isShown());
    // FlashTime1 is the timer that hides the external window.
    panel()->FlashTime1_Action();
    QVERIFY(!FlashState::w1->isShown());

    // A display unplugged since start-up: the external window is left alone.
    desktop().frames.removeLast();
    // With the second frame gone, the tick does not show w1.
    panel()->FlashTimer_Action();
    QVERIFY(!FlashState::w1->isShown());
}

void TestFlashCycle::realTimersShowAndHide()
{
    // List order makes the first flash B; Shortest would give 16 ms without the corner.
    start("A\t1\nB\t1\n", [] {
        Settings::MyMode = QStringLiteral("ListOrder");
        Settings::TimeOnScreen = QStringLiteral("Shortest");
    });
    // The pointer in the corner makes the flash last a second, long enough to be seen up even on
    // a busy machine.
    panel()->EasterEgg_MouseEnter();
    // The opening's real timer: the first tick comes one second later and hides itself again.
    panel()->FlashTimer->setMode(Timer::Multiple);
    // Allows three seconds for the one-second opening tick on a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(FlashState::TheText, QStringLiteral("B"), 3000);
    QVERIFY(FlashState::w->isShown());
    // The corner overrides Shortest, so the window hides after a single 1000 ms shot.
    QCOMPARE(panel()->FlashTime->mode(), Timer::Single);
    QCOMPARE(panel()->FlashTime->period(), 1000);
    panel()->FlashTimer->setMode(Timer::Off); // no second flash to wait through
    QTRY_VERIFY_WITH_TIMEOUT(!FlashState::w->isShown(), 2000);
}

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestFlashCycle)
#include "test_flashcycle.moc"
