#include "app/App.h"
#include "flash/FlashChoices.h"
#include "flash/FlashOverlay.h"
#include "flash/FlashScheduler.h"
#include "messages/MessageStore.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "support/ProgramFixture.h"
#include "support/ScriptedServices.h"
#include "support/SettingsText.h"
#include "support/TestEnv.h"
#include "ui/ControlPanel.h"
#include "ui/MenuCommand.h"
#include "ui/WindowKeeper.h"

#include <QFile>
#include <QtTest>
#include <functional>
#include <memory>

static void inListOrder(Settings::Values& settings)
{
    settings.order = Settings::Order::ListOrder;
}

// The real start-up with a message file of our own, then the flash cycle driven tick by tick.
class TestFlashScheduler : public QObject {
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
    void reversedText_data();
    void reversedText();
    void pauseShortcutAndLatch();
    void pausedTickChangesNothing();
    void screenLockHoldsApartFromPause();
    void keysSampledOnlyWhileHeld();
    void pauseCommands_data();
    void pauseCommands();
    void commandsDuringStartUpWait();
    void timeOnScreen_data();
    void timeOnScreen();
    void longFlashCorner();
    void intervals_data();
    void intervals();
    void tickWithNoMessages();
    void externalDisplay();
    void realTimersShowAndHide();

private:
    // Starts the program; `settings` changes the default settings written to the preferences file.
    void start(const QByteArray& messageFile, const std::function<void(Settings::Values&)>& settings = {});
    QStringList ticks(int count);
    ScriptedServices& desktop() { return static_cast<ScriptedServices&>(Dialogs::instance()); }
    ControlPanel* panel() { return m_program.windows().controlPanel(); }
    FlashScheduler& scheduler() { return m_program.scheduler(); }
    Settings& settings() { return m_program.settings(); }
    MessageStore& messages() { return m_program.messages(); }

    TestHome m_home;
    ProgramFixture m_program;
};

void TestFlashScheduler::init()
{
    m_program.setup();
}

void TestFlashScheduler::cleanup()
{
    m_program.teardown();
}

void TestFlashScheduler::start(const QByteArray& messageFile,
                               const std::function<void(Settings::Values&)>& settings)
{
    writeFile(MessageStore::filePath(), messageFile);
    if (settings) {
        Settings::Values written;
        settings(written);
        writeFile(Settings::filePath(), SettingsFile::lines(written).join(QLatin1Char('\n')).toUtf8());
    }
    m_program.start();
    QVERIFY(panel());
    // The test fires the ticks itself.
    scheduler().nextFlashTimer().stop();
    scheduler().orderRandom() = Random(7u);
    scheduler().intervalRandom() = Random(11u);
}

QStringList TestFlashScheduler::ticks(int count)
{
    QStringList shown;
    for (int i = 0; i < count; ++i) {
        scheduler().flashNextMessage();
        shown << scheduler().currentText();
    }
    return shown;
}

// The choice of the next row alone, without a window: list order steps on and wraps, random order
// draws inside the rows and keeps the position.
void TestFlashScheduler::nextRow_data()
{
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

void TestFlashScheduler::nextRow()
{
    QFETCH(int, count);
    QFETCH(bool, random);
    QFETCH(int, position);
    QFETCH(QList<int>, rows);
    QFETCH(int, after);
    Random generator(7u);
    QList<int> chosen;
    for (qsizetype i = 0; i < rows.size(); ++i)
        chosen << FlashChoices::nextRow(count, random, position, generator);
    QCOMPARE(chosen, rows);
    QCOMPARE(position, after);

    // Random order: every row can come, none outside, the position stays.
    QSet<int> seen;
    int kept = 4;
    for (int i = 0; i < 200; ++i)
        seen << FlashChoices::nextRow(3, true, kept, generator);
    QCOMPARE(seen, (QSet<int>{0, 1, 2}));
    QCOMPARE(kept, 4);
}

void TestFlashScheduler::timeOnScreenTable_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("period");
    QTest::newRow("Normal") << "Normal" << 36;
    QTest::newRow("Shorter") << "Shorter" << 26;
    QTest::newRow("shortest, any case") << "sHORTEST" << 16;
    QTest::newRow("unknown") << "Very short" << 36;
    QTest::newRow("empty") << "" << 36;
}

void TestFlashScheduler::timeOnScreenTable()
{
    QFETCH(QString, setting);
    QFETCH(int, period);
    const Settings::Values read = SettingsFile::fromLines({{QStringLiteral("timeonscreen"), setting}});
    QCOMPARE(FlashChoices::timeOnScreenPeriod(read.timeOnScreen), period);
}

void TestFlashScheduler::listOrder_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("A B C: starts at the second")
        << QByteArray("*K\t2\nA\t1\nX\t0\nB\t1\nC\t1\n") << QStringList{"B", "C", "A", "B", "C", "A", "B"};
    QTest::newRow("single message") << QByteArray("A\t1\n") << QStringList{"A", "A", "A"};
}

void TestFlashScheduler::listOrder()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, shown);
    start(file, inListOrder);
    QCOMPARE(ticks(int(shown.size())), shown);
}

void TestFlashScheduler::randomOrder()
{
    start("A\t1\nB\t1\nC\t1\n");
    QCOMPARE(settings().order(), Settings::Order::Random);
    QCOMPARE(scheduler().messages(), (QStringList{"A", "B", "C"}));
    const QStringList shown = ticks(300);
    for (const char* text : {"A", "B", "C"})
        QVERIFY2(shown.count(QLatin1String(text)) > 50, text);
    QCOMPARE(scheduler().listPosition(), 0);

    // The list shrinks below the list position: list order starts again at the top.
    settings().setOrder(Settings::Order::ListOrder);
    QCOMPARE(ticks(2), (QStringList{"B", "C"}));
    QCOMPARE(scheduler().listPosition(), 2);
    messages().model()->removeMessageRow(2);
    messages().save();
    QCOMPARE(ticks(2), (QStringList{"A", "B"}));

    messages().model()->setRows({MessageRow::message(QStringLiteral("Only"))});
    messages().save();
    settings().setOrder(Settings::Order::Random);
    QCOMPARE(ticks(3), (QStringList{"Only", "Only", "Only"}));
}

void TestFlashScheduler::randomReverse()
{
    start(QStringLiteral("Añ🙂b\t1\n").toUtf8(), inListOrder);

    // Unticked, the tick never asks the order's generator: its sequence is untouched.
    ticks(20);
    QCOMPARE(scheduler().orderRandom().between(0, 1000000), Random(7u).between(0, 1000000));

    panel()->randomReverse->setChecked(true);
    const QStringList shown = ticks(200);
    const qsizetype reversed = shown.count(QStringLiteral("b🙂ñA"));
    QCOMPARE(reversed + shown.count(QStringLiteral("Añ🙂b")), shown.size());
    QVERIFY2(reversed > 60 && reversed < 140, qPrintable(QString::number(reversed)));
}

void TestFlashScheduler::reversedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reversed");
    QTest::newRow("ascii") << "You feel strong"
                           << "gnorts leef uoY";
    QTest::newRow("one char") << "A"
                              << "A";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("combining accent") << QString("e\u0301a") << QString("ae\u0301");
    QTest::newRow("surrogate pair") << QString("a😀b") << QString("b😀a");
    QTest::newRow("flag") << QString("x🇩🇪y") << QString("y🇩🇪x");
}

void TestFlashScheduler::reversedText()
{
    QFETCH(QString, text);
    QFETCH(QString, reversed);
    QCOMPARE(FlashChoices::reversedText(text), reversed);
    QCOMPARE(FlashChoices::reversedText(FlashChoices::reversedText(text)), text);
}

void TestFlashScheduler::pauseShortcutAndLatch()
{
    start("A\t1\n");
    ControlPanel* p = panel();
    FlashScheduler& s = scheduler();
    QVERIFY(p->pausedLabel->isHidden());
    QCOMPARE(p->pausedLabel->text(), QStringLiteral("Paused"));

    desktop().keys = {true, true, true, false}; // three keys are not the shortcut
    s.pollPauseKeys();
    QVERIFY(!s.isPaused());

    desktop().keys = {true, true, true, true};
    s.pollPauseKeys();
    QVERIFY(s.isPaused());
    QVERIFY(!p->pausedLabel->isHidden());
    QVERIFY(s.latchTimer().isActive());
    QCOMPARE(s.latchTimer().interval(), 500);

    s.pollPauseKeys(); // still held, latched
    QVERIFY(s.isPaused());

    s.releaseLatch(); // the latch runs out
    s.pollPauseKeys();
    QVERIFY(!s.isPaused());
    QVERIFY(p->pausedLabel->isHidden());

    // The real timers: held keys toggle again once the latch has run out.
    s.releaseLatch();
    QVERIFY(s.keySampleTimer().isActive());
    QCOMPARE(s.keySampleTimer().interval(), 50);
    QTRY_VERIFY_WITH_TIMEOUT(s.isPaused(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!s.isPaused(), 2000);
    desktop().keys = {};
}

// Where key changes are reported, the keys are sampled only while one of them is held.
void TestFlashScheduler::keysSampledOnlyWhileHeld()
{
    desktop().reportsKeyChanges = true;
    start("A\t1\n");
    FlashScheduler& s = scheduler();
    QVERIFY(!s.keySampleTimer().isActive());
    desktop().keys = {false, false, false, true};
    desktop().keysChanged();
    QVERIFY(s.keySampleTimer().isActive());
    QCOMPARE(s.keySampleTimer().interval(), 50);
    desktop().keys = {true, true, true, true};
    desktop().keysChanged();
    QTRY_VERIFY_WITH_TIMEOUT(s.isPaused(), 1000);
    s.pollPauseKeys(); // latched: the keys still held do not resume
    QVERIFY(s.isPaused());
    desktop().keys = {};
    desktop().keysChanged();
    QVERIFY(!s.keySampleTimer().isActive());
    QVERIFY(s.isPaused());
}

void TestFlashScheduler::pauseCommands_data()
{
    QTest::addColumn<bool>("pausedBefore");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("pausedAfter");
    QTest::newRow("toggle pauses") << false << "toggle-pause" << true;
    QTest::newRow("toggle resumes") << true << "toggle-pause" << false;
    QTest::newRow("pause") << false << "pause" << true;
    QTest::newRow("pause when paused") << true << "pause" << true;
    QTest::newRow("resume") << true << "resume" << false;
    QTest::newRow("resume when running") << false << "resume" << false;
}

// The commands of another start act as the pause keys do: the same flag, the same label, and the
// tick that follows obeys them.
void TestFlashScheduler::pauseCommands()
{
    QFETCH(bool, pausedBefore);
    QFETCH(QString, command);
    QFETCH(bool, pausedAfter);
    start("A\t1\n");
    ControlPanel* p = panel();
    FlashScheduler& s = scheduler();
    if (pausedBefore) {
        desktop().keys = {true, true, true, true};
        s.pollPauseKeys();
        desktop().keys = {};
        s.releaseLatch();
    }
    QCOMPARE(s.isPaused(), pausedBefore);

    QVERIFY(m_program.app->handleCommand(command));
    QCOMPARE(s.isPaused(), pausedAfter);
    QCOMPARE(p->pausedLabel->isVisible(), pausedAfter);
    s.mainOverlay()->hide();
    s.flashNextMessage();
    QCOMPARE(s.mainOverlay()->isShown(), !pausedAfter);

    QVERIFY(!m_program.app->handleCommand(QStringLiteral("no-such-command")));
    QCOMPARE(s.isPaused(), pausedAfter);

    // No latch: the keys stay free to toggle at once.
    desktop().keys = {true, true, true, true};
    s.pollPauseKeys();
    desktop().keys = {};
    QCOMPARE(s.isPaused(), !pausedAfter);
}

// A command that comes while start-up still runs (a message box's loop) waits for the panel.
void TestFlashScheduler::commandsDuringStartUpWait()
{
    writeFile(MessageStore::filePath(), "A\t1\n");
    m_program.app = std::make_unique<App>();
    m_program.app->quit = [] {};
    QVERIFY(m_program.app->handleCommand(QStringLiteral("pause")));
    QVERIFY(!m_program.app->handleCommand(QStringLiteral("no-such-command"))); // refused, not kept
    QVERIFY(!scheduler().isPaused());
    m_program.app->start();
    QVERIFY(scheduler().isPaused());
    QVERIFY(panel()->pausedLabel->isVisible());

    panel()->showMinimized();
    QVERIFY(m_program.app->handleCommand(QStringLiteral("activate")));
    QVERIFY(!panel()->isMinimized());
    QVERIFY(panel()->isVisible());
}

void TestFlashScheduler::pausedTickChangesNothing()
{
    start("A\t1\nB\t1\n", inListOrder);
    FlashScheduler& s = scheduler();
    s.setPaused(true);
    // A known next interval; a draw that a paused tick made would give another.
    settings().setIntervalMin(4321);
    settings().setIntervalMax(4321);
    s.intervalChanged();
    settings().setIntervalMin(2000);
    settings().setIntervalMax(2000);
    s.nextFlashTimer().setInterval(1234);
    s.flashNextMessage();
    QCOMPARE(s.nextFlashTimer().interval(), 1234);
    QCOMPARE(s.nextInterval(), 4321);
    QCOMPARE(s.listPosition(), 0);
    QVERIFY(!s.mainOverlay()->isShown());

    s.setPaused(false);
    s.flashNextMessage();
    QCOMPARE(s.nextFlashTimer().interval(), 4321);
    QCOMPARE(s.currentText(), QStringLiteral("B"));
    QVERIFY(s.mainOverlay()->isShown());
}

// A lock ends the flash that is up at once and holds the cycle, without touching the user's pause
// (which the panel shows); the unlock leaves that pause as it is.
void TestFlashScheduler::screenLockHoldsApartFromPause()
{
    start("A\t1\nB\t1\n", inListOrder);
    FlashScheduler& s = scheduler();
    QSignalSpy paused(&s, &FlashScheduler::pausedChanged);
    s.flashNextMessage();
    QVERIFY(s.mainOverlay()->isShown());
    QCOMPARE(s.currentText(), QStringLiteral("B"));

    s.setScreenLocked(true);
    QVERIFY(!s.mainOverlay()->isShown());
    s.flashNextMessage();
    QVERIFY(!s.mainOverlay()->isShown());
    QCOMPARE(s.currentText(), QStringLiteral("B"));
    QVERIFY(!s.isPaused());
    QVERIFY(paused.isEmpty());
    QVERIFY(panel()->pausedLabel->isHidden());

    s.setPaused(true);
    s.setScreenLocked(false);
    QVERIFY(s.isPaused());
    s.flashNextMessage();
    QVERIFY(!s.mainOverlay()->isShown());
    s.setPaused(false);
    s.flashNextMessage();
    QCOMPARE(s.currentText(), QStringLiteral("A"));
    QVERIFY(s.mainOverlay()->isShown());
}

void TestFlashScheduler::timeOnScreen_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<int>("period");
    QTest::newRow("Normal") << QByteArray("Normal") << 36;
    QTest::newRow("Shorter") << QByteArray("Shorter") << 26;
    QTest::newRow("shortest, any case") << QByteArray("sHORTEST") << 16;
    QTest::newRow("unknown") << QByteArray("Short") << 36;
    QTest::newRow("empty") << QByteArray() << 36;
}

void TestFlashScheduler::timeOnScreen()
{
    QFETCH(QByteArray, setting);
    QFETCH(int, period);
    writeFile(Settings::filePath(), settingsText({.timeOnScreen = setting}));
    start("A\t1\n");
    QCOMPARE(scheduler().timeOnScreen(), period);
    QVERIFY(!scheduler().mainOverlay()->isFlashing());
}

void TestFlashScheduler::longFlashCorner()
{
    start("A\t1\n", [](Settings::Values& s) { s.timeOnScreen = Settings::TimeOnScreen::Shorter; });
    HoverArea* corner = panel()->longFlashCorner;
    FlashScheduler& s = scheduler();
    corner->onEnter();
    QCOMPARE(s.timeOnScreen(), 1000);
    corner->onLeave();
    QCOMPARE(s.timeOnScreen(), 26);

    // A Time On Screen command chosen while the pointer is in the corner applies at once.
    corner->onEnter();
    QVERIFY(m_program.application().handleMenuCommand(MenuCommand::TimeOnScreenShortest));
    QCOMPARE(s.timeOnScreen(), 16);
    QCOMPARE(settings().timeOnScreen(), Settings::TimeOnScreen::Shortest);
}

void TestFlashScheduler::intervals_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::newRow("both 2000") << 2000 << 2000;
    QTest::newRow("usual") << 14000 << 20000;
    QTest::newRow("min above max") << 20000 << 5000;
}

void TestFlashScheduler::intervals()
{
    QFETCH(int, min);
    QFETCH(int, max);
    start("A\t1\n");
    FlashScheduler& s = scheduler();
    // The opening gives the first two ticks one second each.
    QCOMPARE(s.nextInterval(), 1000);
    QCOMPARE(s.nextFlashTimer().interval(), 1000);
    panel()->minSlider->setValue(min);
    panel()->maxSlider->setValue(max);
    panel()->onIntervalMaxChanged(); // draws the next interval even where both sliders held their values
    for (int i = 0; i < 50; ++i) {
        const int drawn = s.nextInterval();
        s.flashNextMessage();
        QCOMPARE(s.nextFlashTimer().interval(), drawn);
        QVERIFY(s.nextInterval() >= qMin(min, max) && s.nextInterval() <= qMax(min, max));
    }
}

// Every message unticked: the tick shows nothing and still draws the next interval.
void TestFlashScheduler::tickWithNoMessages()
{
    // A category unticked in the table leaves nothing to flash.
    start("*C\t2\nA\t1\n");
    messages().model()->setMessagesChecked(1, 1, false);
    messages().save();
    FlashScheduler& s = scheduler();
    QVERIFY(s.messages().isEmpty());
    panel()->randomReverse->setChecked(true);
    int interval = 3000;
    for (Settings::Order order : {Settings::Order::Random, Settings::Order::ListOrder}) {
        settings().setOrder(order);
        interval += 1000; // unlike the interval drawn before
        settings().setIntervalMin(interval);
        settings().setIntervalMax(interval);
        s.flashNextMessage();
        QCOMPARE(s.currentText(), QString());
        QCOMPARE(s.nextInterval(), interval);
    }
}

void TestFlashScheduler::externalDisplay()
{
    desktop().frames = {QRect(0, 0, 1440, 900), QRect(1440, 0, 1920, 1080)};
    desktop().available = {QRect(0, 25, 1440, 875), QRect(1440, 0, 1920, 1080)};
    start("A\t1\n", [](Settings::Values& s) { s.mainDisplay = false; });
    FlashScheduler& s = scheduler();
    QVERIFY(s.externalOverlay());

    s.flashNextMessage();
    QVERIFY(!s.mainOverlay()->isShown());
    QVERIFY(s.externalOverlay()->isShown());
    s.hideExternalFlash();
    QVERIFY(!s.externalOverlay()->isShown());

    // A display unplugged since start-up: the external window is left alone.
    desktop().frames.removeLast();
    s.flashNextMessage();
    QVERIFY(!s.externalOverlay()->isShown());
}

void TestFlashScheduler::realTimersShowAndHide()
{
    start("A\t1\nB\t1\n", [](Settings::Values& s) {
        s.order = Settings::Order::ListOrder;
        s.timeOnScreen = Settings::TimeOnScreen::Shortest;
    });
    FlashScheduler& s = scheduler();
    // The pointer in the corner makes the flash last a second, long enough to be seen up even on
    // a busy machine.
    panel()->longFlashCorner->onEnter();
    // The opening's real timer: the first tick comes one second later and hides itself again.
    QSignalSpy ended(s.mainOverlay(), &OverlayWindow::flashEnded);
    s.nextFlashTimer().start();
    QTRY_COMPARE_WITH_TIMEOUT(s.currentText(), QStringLiteral("B"), 3000);
    QVERIFY(s.mainOverlay()->isShown());
    QVERIFY(s.mainOverlay()->isFlashing());
    QCOMPARE(s.mainOverlay()->flashDuration(), std::chrono::milliseconds(1000));
    s.nextFlashTimer().stop(); // no second flash to wait through
    QTRY_VERIFY_WITH_TIMEOUT(!s.mainOverlay()->isShown(), 2000);
    QCOMPARE(ended.size(), 1);
}

QTEST_MAIN(TestFlashScheduler)
#include "test_flashscheduler.moc"
