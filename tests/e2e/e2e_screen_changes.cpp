// e2e: large large-compositor
// The built program while the screen changes under it, watched from outside: xrandr shrinks or grows
// the screen and the next flashes land in the middle of the screen as it is now; a compositor killed
// while a flash is up leaves no black box behind.
#include "e2e/WatchedFlashes.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QtTest>
#include <csignal>
#include <xcb/xcb.h>

namespace {

const QSize kLarge(2560, 1600);
const QSize kSmall(1024, 768);

class WhiteWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(QRect(QPoint(0, 0), size()), Qt::white);
    }
};

QString modeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The screen's size and resolution, as a user changes them with xrandr.
bool setScreenSize(QSize size)
{
    QProcess xrandr;
    xrandr.start(QStringLiteral("xrandr"), {QStringLiteral("--output"), QStringLiteral("screen"),
                                            QStringLiteral("--mode"), modeName(size), QStringLiteral("--fb"),
                                            modeName(size)});
    return xrandr.waitForFinished(10000) && xrandr.exitCode() == 0;
}

// Bounds of the magenta pixels on the screen of `size`.
QRect magentaOn(QSize size)
{
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, 0, 0, size.width(), size.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    QRect bounds;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (kMagenta & 0xFFFFFF))
                bounds |= QRect(x, y, 1, 1);
    }
    return bounds;
}

// The next flash seen on a screen of `size` within `timeoutMs` (the flashes stay up a second).
QRect nextFlash(QSize size, int timeoutMs = 8000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QRect seen = magentaOn(size);
        if (!seen.isEmpty())
            return seen;
        QTest::qWait(100);
    }
    return {};
}

// Whether a compositor owns the screen's compositing selection.
bool compositorRunning()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    bool owned = false;
    if (!xcb_connection_has_error(c)) {
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 12, "_NET_WM_CM_S0"), nullptr);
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

class E2eScreenChanges : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void flashesFollowTheScreen_data();
    void flashesFollowTheScreen();
    void compositorKilledDuringAFlash();

private:
    // Starts the program with a magenta flash every two seconds, each held a second by the pointer
    // resting in the panel's long-flash corner.
    void startHeldFlashes();
    std::unique_ptr<ProgramUnderTest> m_program;
    std::unique_ptr<WhiteWindow> m_below;
};

void E2eScreenChanges::initTestCase()
{
    // The server keeps the mode while this test is connected to it.
    x11(QStringLiteral("xrandr"), {QStringLiteral("--newmode"), modeName(kSmall), QStringLiteral("63.50"),
                                   QStringLiteral("1024"), QStringLiteral("1072"), QStringLiteral("1176"),
                                   QStringLiteral("1328"), QStringLiteral("768"), QStringLiteral("771"),
                                   QStringLiteral("775"), QStringLiteral("798")});
    x11(QStringLiteral("xrandr"), {QStringLiteral("--addmode"), QStringLiteral("screen"), modeName(kSmall)});
    QVERIFY2(setScreenSize(kSmall) && setScreenSize(kLarge), "xrandr resizes the screen");
}

void E2eScreenChanges::init()
{
    m_program = std::make_unique<ProgramUnderTest>();
    flashMagentaEveryTwoSeconds(*m_program);
}

void E2eScreenChanges::cleanup()
{
    m_program->kill();
    m_below.reset();
    QVERIFY(setScreenSize(kLarge));
}

void E2eScreenChanges::startHeldFlashes()
{
    m_program->start();
    const QString panel = findWindow(QStringLiteral("Glimmerline"));
    QVERIFY(!panel.isEmpty());
    const QPoint corner = windowPosition(panel) + QPoint(340, 4);
    x11(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(corner.x()), QString::number(corner.y())});
}

void E2eScreenChanges::flashesFollowTheScreen_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::newRow("shrinks") << kLarge << kSmall;
    QTest::newRow("grows") << kSmall << kLarge;
}

void E2eScreenChanges::flashesFollowTheScreen()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QVERIFY(setScreenSize(from));
    QTest::qWait(300);
    startHeldFlashes();
    // The text's middle: the screen's, 4 points to the right.
    auto centred = [](const QRect& text, QSize screen) {
        return (text.center() - QPoint(screen.width() / 2 + 4, screen.height() / 2)).manhattanLength() < 80;
    };
    const QRect before = nextFlash(from);
    QVERIFY2(centred(before, from), qPrintable(QStringLiteral("before: text at %1,%2 %3x%4")
                                                   .arg(before.x())
                                                   .arg(before.y())
                                                   .arg(before.width())
                                                   .arg(before.height())));
    QTest::qWait(1200); // that flash gone

    QVERIFY(setScreenSize(to));
    QTest::qWait(300);
    for (int i = 0; i < 2; ++i) {
        const QRect after = nextFlash(to);
        const QString where = QStringLiteral("after: text at %1,%2 %3x%4")
                                  .arg(after.x())
                                  .arg(after.y())
                                  .arg(after.width())
                                  .arg(after.height());
        qInfo("%s", qPrintable(where));
        QVERIFY2(!after.isEmpty(), "a flash on the changed screen");
        QVERIFY2(QRect(QPoint(0, 0), to).contains(after) && centred(after, to), qPrintable(where));
        // Laid out for the new width: the text may fill it, never more.
        QVERIFY2(after.width() > to.width() / 4, qPrintable(where));
        QTest::qWait(1200);
    }
    QVERIFY(m_program->running());
}

void E2eScreenChanges::compositorKilledDuringAFlash()
{
    if (compositorRunning())
        QSKIP("a compositor of the session's own runs; this case starts and kills its own");
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    QVERIFY(compositor.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(compositorRunning(), 5000);

    m_below = std::make_unique<WhiteWindow>();
    m_below->setGeometry(QRect(QPoint(0, 0), kLarge));
    m_below->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_below.get()));

    const QRect band(kLarge.width() / 2 - 600, kLarge.height() / 2 - 150, 1200, 300);
    ScreenProbe probe(band, kMagenta);
    probe.useSharedMemory(1000);
    probe.startAndWait();
    QVERIFY(!probe.failed());
    startHeldFlashes();
    QVERIFY2(waitForFlash(probe, 0, 8000), "a flash with the compositor");
    QTest::qWait(200); // well inside the held flash
    const qint64 killedAt = probe.now();
    compositor.kill();
    compositor.waitForFinished(5000);
    QVERIFY(!compositorRunning());
    const int seen = flashesSeen(probe);
    QVERIFY2(waitForFlash(probe, seen, 8000), "a flash without the compositor");
    QTest::qWait(1200);
    probe.stop();

    // After the kill: how long black showed where the text was, at most, and at the end.
    qint64 blackSince = -1, longestBlack = 0;
    int mostBlack = 0;
    for (const ScreenProbe::Sample& s : probe.samples()) {
        if (s.ns < killedAt)
            continue;
        mostBlack = qMax(mostBlack, s.black);
        if (s.black > 100 && blackSince < 0)
            blackSince = s.ns;
        if (s.black <= 100 && blackSince >= 0) {
            longestBlack = qMax(longestBlack, s.ns - blackSince);
            blackSince = -1;
        }
    }
    qInfo("black after the kill: at most %d pixels, for at most %.1f ms", mostBlack, longestBlack / 1e6);
    QCOMPARE(blackSince, qint64(-1));
    QVERIFY2(longestBlack < 30'000'000, "the frame the compositor showed went with it");
}

QTEST_MAIN(E2eScreenChanges)
#include "e2e_screen_changes.moc"
