// e2e: plain compositor wm-compositor
#include "app/App.h"
#include "e2e/ScreenProbe.h"
#include "flash/FlashOverlay.h"
#include "flash/FlashScheduler.h"
#include "messages/MessageStore.h"
#include "settings/Settings.h"
#include "support/ScriptedServices.h"
#include "support/TestEnv.h"
#include "ui/ControlPanel.h"
#include "ui/WindowKeeper.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QtTest>
#include <algorithm>
#include <xcb/xcb.h>

namespace {

const QRgb kBelow = qRgb(0xD0, 0xD8, 0xE0);
const QRgb kText = qRgb(255, 0, 0);

// The user's own window under the overlay: a flat colour that counts the clicks it gets.
class BelowWindow : public QRasterWindow {
public:
    int presses = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(QRect(QPoint(0, 0), size()), QColor(kBelow));
    }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

QImage grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Bounds of the text-coloured pixels, and how many pixels are neither text nor edge nor the window below.
struct ScreenCheck {
    QRect text;
    int black = 0;
    int foreignOutsideText = 0;
};

ScreenCheck check(const QImage& screen)
{
    ScreenCheck c;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb p = screen.pixel(x, y) & 0xFFFFFF;
            if (p == (kText & 0xFFFFFF))
                c.text |= QRect(x, y, 1, 1);
            if (p == 0)
                ++c.black;
        }
    const QRect around = c.text.adjusted(-40, -40, 40, 40);
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (!around.contains(x, y) && (screen.pixel(x, y) & 0xFFFFFF) != (kBelow & 0xFFFFFF))
                ++c.foreignOutsideText;
    return c;
}

} // namespace

class E2EFlash : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void compositorIsDetected();
    void flashLandsInTheCentreAndIsGone_data();
    void flashLandsInTheCentreAndIsGone();
    void flashIsAboveTheWindowBelowAndLetsClicksThrough();
    void darknessDimsTheText_data();
    void darknessDimsTheText();
    void compositorGoingTakesTheFrameDown();

private:
    void flash(const QString& text, int period);
    // Five flashes in the middle of the screen: each seen, none stays, nothing black.
    void flashesAreSeenAndGone(int period);
    FlashOverlay* overlay() { return m_app->scheduler().mainOverlay(); }
    TestHome m_home;
    QSize m_available;
    BelowWindow* m_below = nullptr;
    App* m_app = nullptr;
    QRect m_screen;
};

void E2EFlash::initTestCase()
{
    ScriptedServices& desktop = ScriptedServices::install();
    QScreen* screen = QGuiApplication::primaryScreen();
    m_screen = screen->geometry();
    desktop.frames = {m_screen};
    desktop.available = {screen->availableGeometry()};

    m_available = screen->availableGeometry().size();
    m_app = new App();
    m_app->settings().setMainDisplay(true);
    m_app->settings().setFontSize(20);
    m_app->scheduler().setScale(m_available.width() / 170);

    // Start-up's order: the overlays first (shown once, empty), then the user's windows on top.
    m_app->createOverlays(m_available);
    QVERIFY(overlay() && overlay()->isShown());
    QVERIFY2(!overlay()->isMapped(), "an empty overlay maps nothing");
    overlay()->hide();
    m_app->messages().load();
    ControlPanel* panel = m_app->windows().createControlPanel();
    panel->start();
    m_app->scheduler().stop(); // the test flashes by itself
    panel->hide();
    // After the panel's opening, which sets the colour and the darkness from the settings.
    m_app->settings().setColor(QColor(kText));
    overlay()->setOpacity(1.0);

    m_below = new BelowWindow();
    m_below->setGeometry(m_screen);
    m_below->show();
    m_below->requestActivate();
    QVERIFY(QTest::qWaitForWindowExposed(m_below));
    QTest::qWait(300);
    const ScreenCheck empty = check(grabScreen());
    QVERIFY2(empty.text.isEmpty() && empty.black == 0 && empty.foreignOutsideText == 0,
             "the empty overlay shows nothing");
}

void E2EFlash::cleanupTestCase()
{
    delete m_below;
    resetProgramState();
    delete m_app;
}

void E2EFlash::flash(const QString& text, int period)
{
    FlashScheduler& scheduler = m_app->scheduler();
    scheduler.setTimeOnScreen(period);
    // What the flash tick does for the main display.
    overlay()->show();
    overlay()->flash(text, scheduler.currentLook(), std::chrono::milliseconds(period));
}

void E2EFlash::compositorIsDetected()
{
    const bool withCompositor = qgetenv("GLIMMERLINE_E2E_VARIANT").contains("compositor");
    QCOMPARE(overlay()->composited(), withCompositor);
}

void E2EFlash::flashLandsInTheCentreAndIsGone_data()
{
    QTest::addColumn<int>("period");
    QTest::newRow("Normal") << 36;
    QTest::newRow("Shortest") << 16;
}

void E2EFlash::flashLandsInTheCentreAndIsGone()
{
    QFETCH(int, period);
    flashesAreSeenAndGone(period);
}

void E2EFlash::flashesAreSeenAndGone(int period)
{
    const QRect centre(m_screen.center().x() - 300, m_screen.center().y() - 100, 600, 200);
    ScreenProbe probe(centre, kText);
    probe.startAndWait();
    QVERIFY(!probe.failed());
    constexpr int flashes = 5;
    QList<qint64> starts;
    for (int i = 0; i < flashes; ++i) {
        starts << probe.now();
        flash(QStringLiteral("You feel strong"), period);
        QVERIFY(overlay()->isMapped());
        QTest::qWait(250);
        QVERIFY(!overlay()->isShown());
        // Nothing stays mapped between flashes: a mapped overlay swallows clicks under some
        // compositors and costs them a pixmap.
        QVERIFY(!overlay()->isMapped());
    }
    probe.stop();
    const std::vector<ScreenProbe::Sample> samples = probe.samples();
    QVERIFY(samples.size() > 100);
    // Every flash was seen, none stayed, and nothing black ever showed.
    for (int i = 0; i < flashes; ++i) {
        const bool seen = std::any_of(samples.begin(), samples.end(), [&](const ScreenProbe::Sample& s) {
            return s.ns >= starts[i] && s.ns < starts[i] + 240'000'000 && s.text >= 20;
        });
        QVERIFY2(seen, qPrintable(QStringLiteral("flash %1 was seen").arg(i + 1)));
    }
    QCOMPARE(samples.back().text, 0);
    int black = 0;
    for (const ScreenProbe::Sample& s : samples)
        black = qMax(black, s.black);
    QCOMPARE(black, 0);
}

void E2EFlash::flashIsAboveTheWindowBelowAndLetsClicksThrough()
{
    m_below->raise(); // a window raised after the overlay was made must not hide a flash
    m_below->requestActivate();
    QTest::qWait(100);
    QWindow* focused = QGuiApplication::focusWindow();
    QCOMPARE(focused, m_below);

    flash(QStringLiteral("You feel strong"), 3000);
    QTest::qWait(300);
    if (!qEnvironmentVariableIsEmpty("GLIMMERLINE_E2E_SHOT"))
        grabScreen().save(qEnvironmentVariable("GLIMMERLINE_E2E_SHOT"));
    const ScreenCheck shown = check(grabScreen());
    QVERIFY2(!shown.text.isEmpty(), "the text is on the screen");
    // Centred on the middle of the window (4 points to the right), around its vertical middle.
    const QPoint middle(m_available.width() / 2 + 4, m_available.height() / 2);
    QVERIFY2((shown.text.center() - middle).manhattanLength() < 60,
             qPrintable(QStringLiteral("text centred at %1,%2")
                            .arg(shown.text.center().x())
                            .arg(shown.text.center().y())));
    QCOMPARE(shown.black, 0);
    QCOMPARE(shown.foreignOutsideText, 0);

    // A click in the middle of the text reaches the window below; the focus stays where it was.
    const int before = m_below->presses;
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y()),
                   QStringLiteral("click"), QStringLiteral("1")});
    QVERIFY(xdotool.waitForFinished(5000));
    QTRY_COMPARE(m_below->presses, before + 1);
    QCOMPARE(QGuiApplication::focusWindow(), focused);
    QCOMPARE(QGuiApplication::focusWindow() == overlay()->window(), false);

    QTRY_VERIFY_WITH_TIMEOUT(!overlay()->isShown(), 5000);
    QTest::qWait(200);
    const ScreenCheck gone = check(grabScreen());
    QVERIFY(gone.text.isEmpty());
    QCOMPARE(gone.black, 0);
    QCOMPARE(gone.foreignOutsideText, 0);
}

void E2EFlash::darknessDimsTheText_data()
{
    QTest::addColumn<double>("opacity");
    QTest::newRow("half") << 0.5;
    QTest::newRow("none") << 0.0;
}

void E2EFlash::darknessDimsTheText()
{
    QFETCH(double, opacity);
    overlay()->setOpacity(opacity);
    flash(QStringLiteral("You feel strong"), 3000);
    QTest::qWait(300);
    const QImage screen = grabScreen();
    overlay()->setOpacity(1.0);
    // Half the text's colour over half the window's below, with or without a compositor.
    const QRgb half = qRgb((qRed(kText) + qRed(kBelow)) / 2, (qGreen(kText) + qGreen(kBelow)) / 2,
                           (qBlue(kText) + qBlue(kBelow)) / 2);
    int full = 0, blended = 0, other = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb p = screen.pixel(x, y);
            if ((p & 0xFFFFFF) == (kText & 0xFFFFFF))
                ++full;
            else if (qAbs(qRed(p) - qRed(half)) <= 3 && qAbs(qGreen(p) - qGreen(half)) <= 3 &&
                     qAbs(qBlue(p) - qBlue(half)) <= 3)
                ++blended;
            else if ((p & 0xFFFFFF) != (kBelow & 0xFFFFFF))
                ++other;
        }
    QCOMPARE(full, 0);
    if (opacity == 0) {
        QCOMPARE(blended + other, 0);
        QVERIFY(!overlay()->isMapped());
    } else {
        QVERIFY2(blended > 500, qPrintable(QStringLiteral("%1 blended pixels").arg(blended)));
    }
    overlay()->hide();
    QTRY_VERIFY_WITH_TIMEOUT(!overlay()->isMapped(), 5000);
}

namespace {
// Whether a compositor owns the screen's compositing selection.
bool compositorRunning()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    bool owned = false;
    if (!xcb_connection_has_error(c)) {
        const char name[] = "_NET_WM_CM_S0";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof(name) - 1, name), nullptr);
        if (atom) {
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
            owned = owner && owner->owner != XCB_NONE;
            free(owner);
        }
        free(atom);
    }
    xcb_disconnect(c);
    return owned;
}
} // namespace

// The compositor is killed while a frame it shows is up: without it the server would paint the frame's
// transparent pixels black until the frame's time is over. The frame goes at once, and the next one is
// shown the way it is without a compositor.
void E2EFlash::compositorGoingTakesTheFrameDown()
{
    if (compositorRunning())
        QSKIP("the session's own compositor runs; this case starts and kills one of its own");
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    QVERIFY(compositor.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(compositorRunning(), 5000);
    QTest::qWait(300);
    QVERIFY(overlay()->composited());

    flash(QStringLiteral("You feel strong"), 3000);
    QVERIFY(overlay()->isMapped());
    QTest::qWait(200);
    QVERIFY(overlay()->isMapped());
    QElapsedTimer clock;
    clock.start();
    compositor.kill();
    QVERIFY(compositor.waitForFinished(5000));
    while (overlay()->isMapped() && clock.elapsed() < 2000)
        QThread::usleep(200);
    const qint64 downAfter = clock.elapsed();
    qInfo("the frame went %lld ms after the kill", downAfter);
    QVERIFY2(downAfter < 100, "the frame goes with the compositor, not when its time is over");
    QVERIFY(!overlay()->composited());
    overlay()->hide();
    QTest::qWait(500); // the windows below repaint what the compositor showed

    // The next flashes: seen, gone, and never black.
    flashesAreSeenAndGone(36);
}

QTEST_MAIN(E2EFlash)
#include "e2e_flash.moc"
