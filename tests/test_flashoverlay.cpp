#include "app/App.h"
#include "flash/FlashOverlay.h"
#include "flash/FlashScheduler.h"
#include "messages/MessageStore.h"
#include "overlay/NativeOverlay.h"
#include "settings/Settings.h"
#include "support/FlashRig.h"
#include "support/ScriptedServices.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <thread>

// Frames on no screen: each timed show is written down, and the case says when a frame ends, from a
// thread of its own as a real presenter's.
class FakePresenter : public NativeOverlay::Presenter {
public:
    struct Shown {
        quint32 window;
        quint64 frame;
        int hideAfterMs;
    };
    QList<Shown> timed;

    quint32 createWindow() override { return m_nextWindow++; }
    void destroyWindow(quint32) override {}
    bool compositorActive() override { return true; }
    quint64 show(quint32 window, const QImage&, QPoint, double, int hideAfterMs) override
    {
        const quint64 frame = m_nextFrame++;
        if (hideAfterMs >= 0)
            timed << Shown{window, frame, hideAfterMs};
        return frame;
    }
    void hide(quint32) override {}
    bool mapped(quint32) override { return false; }
    void end(const Shown& shown)
    {
        std::thread([&] { emit frameEnded(shown.window, shown.frame); }).join();
    }

private:
    quint32 m_nextWindow = 1;
    quint64 m_nextFrame = 1;
};

// A message drawn into the overlays: which window, its size and place, its time on the screen, and
// what is left of the previous message.
class TestFlashOverlay : public QObject, private FlashRig {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void nothingToLayOutDrawsNothingAndStartsTheTimer_data();
    void nothingToLayOutDrawsNothingAndStartsTheTimer();
    void externalLaysOutInTheMainWindowsSize();
    void boundsChangeRedrawsAndStartsItsTimeAgain();
    void flashEndsByItselfOnce_data();
    void flashEndsByItselfOnce();
    void presenterAloneEndsTheFlash_data();
    void presenterAloneEndsTheFlash();
    void createWindow_data();
    void createWindow();
    void failedWindowIsNeverShownOrDrawn();
    void overlaysFollowTheDisplays();
    void drawingIsClearedAndShapedByTheContext();
};

void TestFlashOverlay::nothingToLayOutDrawsNothingAndStartsTheTimer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("relative");
    QTest::newRow("empty message") << "" << 20;
    // A negative relative size leaves no usable font: no line at all.
    QTest::newRow("no progress") << "Hello" << -5;
}

void TestFlashOverlay::nothingToLayOutDrawsNothingAndStartsTheTimer()
{
    QFETCH(QString, text);
    QFETCH(int, relative);
    useStandIn();
    FlashOverlay* w = makeMain(800, 600);
    flash(text, relative, 4);
    QVERIFY(m_log.draws.isEmpty());
    QVERIFY(w->isFlashing());
    QVERIFY(w->canvas()->content().isEmpty());

    // The window stays drawable: the next message appears.
    flash(QStringLiteral("Next"), 20, 4);
    QCOMPARE(m_log.draws.size(), 1);
}

void TestFlashOverlay::externalLaysOutInTheMainWindowsSize()
{
    useStandIn();
    makeMain(1000, 600);
    FlashOverlay* external = makeExternal();
    m_settings.setMainDisplay(false);

    flash(QStringLiteral("You feel strong"), 27, 1);

    QCOMPARE(m_log.draws.size(), 1);
    QCOMPARE(m_log.draws[0].image, &external->canvas()->image());
    QCOMPARE(m_log.breaks[0].width, 980.0);
    QCOMPARE(m_log.draws[0].x, 391.0);
    // The main window's baseline, 307.5, kept as far from the external window's bottom edge.
    QCOMPARE(m_log.draws[0].y, 7.5);
    QVERIFY(external->isFlashing());
    QVERIFY(!m_main->isFlashing());
}

// Either window, moved or resized, draws the current message again, for the whole Time On Screen
// counted anew.
void TestFlashOverlay::boundsChangeRedrawsAndStartsItsTimeAgain()
{
    useStandIn();
    makeMain(1000, 600);
    FlashOverlay* external = makeExternal();
    m_settings.setMainDisplay(false);
    flash(QStringLiteral("Moved"), 20, 1);
    m_scheduler->setTimeOnScreen(50000); // only a new start of its time gives the flash this one
    m_log = EngineLog();

    external->window()->setGeometry(1000, 0, 640, 300);
    QTRY_COMPARE(m_log.draws.size(), 1);
    QCOMPARE(m_log.draws[0].image, &external->canvas()->image());
    QCOMPARE(m_log.draws[0].offset + m_log.draws[0].length, 5);
    QCOMPARE(external->canvas()->width(), 640);
    QVERIFY(external->isFlashing());
    QCOMPARE(external->flashDuration(), std::chrono::milliseconds(50000));
    QVERIFY(!m_main->isFlashing());
}

void TestFlashOverlay::flashEndsByItselfOnce_data()
{
    QTest::addColumn<bool>("again");
    QTest::addColumn<bool>("hiddenBefore");
    QTest::newRow("runs out") << false << false;
    QTest::newRow("a second flash starts the time again") << true << false;
    QTest::newRow("hidden before its time") << false << true;
}

// Without a presenter Qt's window shows the frames, and the overlay's own timer ends each flash: never
// before its time, once, and not at all for one hidden before.
void TestFlashOverlay::flashEndsByItselfOnce()
{
    QFETCH(bool, again);
    QFETCH(bool, hiddenBefore);
    useReal(); // draws ink
    FlashOverlay* w = makeMain(800, 600);
    const FlashLook look{20, 4, Qt::black, QSize()};
    const std::chrono::milliseconds duration(60);
    QElapsedTimer clock;
    qint64 endedAfter = -1;
    QSignalSpy ended(w, &OverlayWindow::flashEnded);
    connect(w, &OverlayWindow::flashEnded, this, [&] { endedAfter = clock.elapsed(); });

    clock.start();
    w->show();
    w->flash(QStringLiteral("First"), look, duration);
    QVERIFY(w->isShown() && w->isFlashing());
    QVERIFY(!w->canvas()->content().isEmpty());
    if (again) {
        QTest::qWait(30);
        QVERIFY(ended.isEmpty());
        clock.start();
        w->flash(QStringLiteral("Second"), look, duration);
    }
    if (hiddenBefore) {
        w->hide();
        QTest::qWait(2 * duration.count());
        QVERIFY(ended.isEmpty());
        QVERIFY(!w->isFlashing());
        return;
    }
    QTRY_COMPARE(ended.size(), 1);
    QVERIFY2(endedAfter >= duration.count(), qPrintable(QString::number(endedAfter)));
    QVERIFY(!w->isShown() && !w->isFlashing());
    QVERIFY(w->canvas()->content().isEmpty());
    QTest::qWait(2 * duration.count());
    QCOMPARE(ended.size(), 1);
}

void TestFlashOverlay::presenterAloneEndsTheFlash_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("hiddenBefore");
    QTest::newRow("its frame ends") << false << false;
    QTest::newRow("a replaced frame's end is not the flash's") << true << false;
    QTest::newRow("hidden before its time") << false << true;
}

// With a presenter, only its word that the last frame went ends the flash, once; the overlay's own
// clock does not, and a word that comes after a hide or for a replaced frame is not heard.
void TestFlashOverlay::presenterAloneEndsTheFlash()
{
    QFETCH(bool, replaced);
    QFETCH(bool, hiddenBefore);
    useStandIn();
    FakePresenter presenter;
    FlashOverlay w(m_engines, &presenter);
    QCOMPARE(w.create(0, 0, 800, 600), 0);
    const FlashLook look{20, 4, Qt::black, QSize()};
    const std::chrono::milliseconds duration(40);
    QSignalSpy ended(&w, &OverlayWindow::flashEnded);

    w.show();
    w.flash(QStringLiteral("First"), look, duration);
    QCOMPARE(presenter.timed.size(), 1);
    QCOMPARE(presenter.timed[0].hideAfterMs, 40);
    if (replaced) {
        w.flash(QStringLiteral("Second"), look, duration);
        QCOMPARE(presenter.timed.size(), 2);
        presenter.end(presenter.timed[0]);
    }
    if (hiddenBefore) {
        w.hide();
        QVERIFY(!w.isFlashing());
        presenter.end(presenter.timed.last());
    }
    QTest::qWait(3 * duration.count());
    QVERIFY(ended.isEmpty());
    QCOMPARE(w.isFlashing(), !hiddenBefore);
    if (hiddenBefore)
        return;

    presenter.end(presenter.timed.last());
    QTRY_COMPARE(ended.size(), 1);
    QVERIFY(!w.isShown() && !w.isFlashing());
    presenter.end(presenter.timed.last());
    QTest::qWait(10);
    QCOMPARE(ended.size(), 1);
}

void TestFlashOverlay::createWindow_data()
{
    QTest::addColumn<QList<QRect>>("frames");
    QTest::addColumn<bool>("second");
    const QRect main(0, 0, 1440, 900);
    QTest::newRow("one display") << QList<QRect>{main} << false;
    QTest::newRow("two displays") << QList<QRect>{main, QRect(1440, -100, 1024, 768)} << true;
    QTest::newRow("three displays") << QList<QRect>{main, QRect(1440, 0, 800, 600), QRect(-800, 0, 800, 600)}
                                    << false;
}

// The overlays start-up makes: the main display's available size, each at its display's corner.
void TestFlashOverlay::createWindow()
{
    QFETCH(QList<QRect>, frames);
    QFETCH(bool, second);
    m_desktop->frames = frames;
    m_desktop->available = {QRect(0, 25, 1440, 875)};
    writeFile(MessageStore::filePath(), "A\t1\n");

    m_program.start();

    FlashOverlay* main = m_program.scheduler().mainOverlay();
    FlashOverlay* external = m_program.scheduler().externalOverlay();
    QVERIFY(main);
    QCOMPARE(main->window()->geometry(), QRect(0, 0, 1440, 875));
    // Put up once at creation (offscreen it stays mapped), then hidden again by start-up.
    QVERIFY(main->isMapped());
    QVERIFY(!main->isShown());
    QCOMPARE(bool(external), second);
    if (second) {
        // The external window has the main display's available size, at the external display's corner.
        QCOMPARE(external->window()->geometry(), QRect(1440, -100, 1440, 875));
        QVERIFY(external->isShown());
    }
    QVERIFY(m_desktop->messages.isEmpty());
}

void TestFlashOverlay::failedWindowIsNeverShownOrDrawn()
{
    m_desktop->frames = {QRect(0, 0, 1440, 900), QRect(1440, 0, 1440, 900)};
    m_desktop->available = {QRect(0, 25, 0, 875)}; // nothing can be created with no size
    writeFile(MessageStore::filePath(), "A\t1\n");
    useStandIn();

    m_program.start();

    QCOMPARE(m_desktop->messages, QStringList(2, QStringLiteral("Can't create overlay window!")));
    FlashScheduler& scheduler = m_program.scheduler();
    QVERIFY(!scheduler.mainOverlay()->isShown());
    QVERIFY(!scheduler.externalOverlay()->isShown());
    m_program.settings().setMainDisplay(true);
    scheduler.setMessages({QStringLiteral("Hello")});
    scheduler.flashNextMessage();
    QVERIFY(!scheduler.mainOverlay()->isShown());
    QVERIFY(!scheduler.externalOverlay()->isShown());
    QVERIFY(m_log.breaks.isEmpty());
}

// The screens change while the program runs: the overlays, the scale and the next flash's layout follow
// the main display's available area, and the external overlay exists while two displays do.
void TestFlashOverlay::overlaysFollowTheDisplays()
{
    m_desktop->frames = {QRect(0, 0, 2560, 1600)};
    m_desktop->available = {QRect(0, 25, 2560, 1575)};
    writeFile(MessageStore::filePath(), "A\t1\n");
    m_program.start();
    FlashScheduler& scheduler = m_program.scheduler();
    scheduler.setDarkness(128);
    QPointer<FlashOverlay> main = scheduler.mainOverlay();
    QCOMPARE(scheduler.scale(), 15);

    // Smaller, and a second display at the right.
    m_desktop->frames = {QRect(0, 0, 1024, 768), QRect(1024, 0, 1920, 1080)};
    m_desktop->available = {QRect(0, 25, 1024, 743), QRect(1024, 0, 1920, 1080)};
    m_program.application().followDisplays();
    QCOMPARE(scheduler.mainOverlay(), main.data());
    QCOMPARE(main->window()->geometry(), QRect(0, 0, 1024, 743));
    QCOMPARE(main->canvas()->width(), 1024);
    QCOMPARE(scheduler.scale(), 6);
    QCOMPARE(scheduler.currentLook().layoutSize, QSize(1024, 743));
    QPointer<FlashOverlay> external = scheduler.externalOverlay();
    QVERIFY(external);
    QCOMPARE(external->window()->geometry(), QRect(1024, 0, 1024, 743));
    QCOMPARE(external->opacity(), 128 / 255.0);
    QVERIFY(!external->isShown()); // until the flash cycle shows it
    QVERIFY(m_desktop->messages.isEmpty());

    // The flash cycle goes to both, in the new size.
    m_program.settings().setMainDisplay(true);
    scheduler.setMessages({QStringLiteral("Hello")});
    scheduler.flashNextMessage();
    QVERIFY(main->isShown() && external->isShown());
    QCOMPARE(external->canvas()->width(), 1024);

    // The main display moves and grows; the external one goes.
    m_desktop->frames = {QRect(100, 0, 3840, 2160)};
    m_desktop->available = {QRect(100, 0, 3840, 2100)};
    m_program.application().followDisplays();
    QCOMPARE(main->window()->geometry(), QRect(100, 0, 3840, 2100));
    QCOMPARE(scheduler.scale(), 22);
    QVERIFY(!external);
    QVERIFY(!scheduler.externalOverlay());
    scheduler.flashNextMessage(); // one display: nothing refers to the one that went

    // No display for a moment: everything stays.
    m_desktop->frames = {};
    m_desktop->available = {};
    m_program.application().followDisplays();
    QCOMPARE(main->window()->geometry(), QRect(100, 0, 3840, 2100));
    QCOMPARE(scheduler.scale(), 22);
}

void TestFlashOverlay::drawingIsClearedAndShapedByTheContext()
{
    useReal();
    FlashOverlay* w = makeMain(1440, 875);
    m_settings.setColor(QColor(200, 30, 40));
    flash(QStringLiteral("First message, quite long"), 6, 8);
    const QRect first = ink();
    QVERIFY(w->canvas()->content().contains(first));
    // The text is in the message colour.
    const QImage& image = w->canvas()->image();
    bool coloured = false;
    for (int y = 0; y < image.height() && !coloured; ++y)
        for (int x = 0; x < image.width() && !coloured; ++x)
            coloured = image.pixel(x, y) == qRgb(200, 30, 40);
    QVERIFY(coloured);

    flash(QStringLiteral("x"), 6, 8);
    QVERIFY2(first.contains(ink()) && ink().width() < first.width() / 4, "the old message is gone");
    w->hide();
    QVERIFY(ink().isEmpty());
}

QTEST_MAIN(TestFlashOverlay)
#include "test_flashoverlay.moc"
