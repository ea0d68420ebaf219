// e2e: large large-compositor
// The built program while the screen changes under it, watched from outside: xrandr shrinks or grows
// the screen and the next flashes land in the middle of the screen as it is now.
#include "e2e/WatchedFlashes.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QtTest>
#include <algorithm>

namespace {

const QSize kLarge(2560, 1600);
const QSize kSmall(1024, 768);

QString modeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The screen's size and resolution, as a user changes them with xrandr; done once this test's own
// view of the screen has it too, as the grabs below take the whole screen at that size.
bool setScreenSize(QSize size)
{
    QProcess xrandr;
    xrandr.start(QStringLiteral("xrandr"),
                 {QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--mode"),
                  modeName(size), QStringLiteral("--fb"), modeName(size)});
    if (!xrandr.waitForFinished(10000) || xrandr.exitCode() != 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    while (QGuiApplication::primaryScreen()->size() != size && clock.elapsed() < 10000)
        QTest::qWait(20);
    return QGuiApplication::primaryScreen()->size() == size;
}

// Bounds of the magenta pixels on the screen of `size`, but for those of the panel's colour sample.
QRect magentaOn(QSize size, const QRect& panel)
{
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, 0, 0, size.width(), size.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    QRect bounds;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (kMagenta & 0xFFFFFF) && !panel.contains(x, y))
                bounds |= QRect(x, y, 1, 1);
    }
    return bounds;
}

// The next flash seen on a screen of `size` within `timeoutMs` (the flashes stay up a second).
QRect nextFlash(QSize size, const QRect& panel, int timeoutMs = 8000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QRect seen = magentaOn(size, panel);
        if (!seen.isEmpty())
            return seen;
        QTest::qWait(100);
    }
    return {};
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

private:
    // Starts the program on a screen of `size` with a magenta flash every two seconds, each held a
    // second by the pointer resting in the panel's long-flash corner.
    void startHeldFlashes(QSize size);
    void holdFlashes();
    std::unique_ptr<ProgramUnderTest> m_program;
    QRect m_panel;   // the panel's colour sample
    QPoint m_corner; // the panel's long-flash corner
};

void E2eScreenChanges::initTestCase()
{
    // The small size as a mode beside the server's own, the large one.
    x11(QStringLiteral("xrandr"),
        {QStringLiteral("--newmode"), modeName(kSmall), QStringLiteral("63.50"), QStringLiteral("1024"),
         QStringLiteral("1072"), QStringLiteral("1176"), QStringLiteral("1328"), QStringLiteral("768"),
         QStringLiteral("771"), QStringLiteral("775"), QStringLiteral("798")});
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
    QVERIFY(setScreenSize(kLarge));
}

void E2eScreenChanges::startHeldFlashes(QSize size)
{
    m_program->start();
    const QString panel = findWindow(QStringLiteral("Glimmerline"));
    QVERIFY(!panel.isEmpty());
    // The corner is at the top right of the panel's body, under the menu bar: the body is 382 high.
    int height = 0;
    for (QString line :
         x11(QStringLiteral("xwininfo"), {QStringLiteral("-id"), panel}).split(QLatin1Char('\n')))
        if ((line = line.trimmed()).startsWith(QLatin1String("Height:")))
            height = line.section(QLatin1Char(':'), 1).trimmed().toInt();
    m_corner = windowPosition(panel) + QPoint(340, height - 382 + 4);
    // The panel's own magenta (its colour sample), before the first flash comes a second after it opened.
    QTest::qWait(400);
    m_panel = magentaOn(size, QRect()).adjusted(-2, -2, 2, 2);
    QVERIFY2(!m_panel.isEmpty(), "the panel's colour sample is on the screen");
    holdFlashes();
}

void E2eScreenChanges::holdFlashes()
{
    // In from outside, as a user's pointer comes.
    x11(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("500"), QStringLiteral("500")});
    x11(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(m_corner.x()), QString::number(m_corner.y())});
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
    // Each row starts from its own size: the server keeps whatever the row before left.
    QVERIFY(setScreenSize(from));
    QTest::qWait(300);
    startHeldFlashes(from);
    if (QTest::currentTestFailed())
        return;

    // The text's middle: the screen's, 4 points to the right. Each line is centred by its advance,
    // trailing space and all, so the ink strays by a part of the font's size, which grows with the
    // screen: 80 on the small screen, 160 on the large one.
    auto centred = [](const QRect& text, QSize screen) {
        return (text.center() - QPoint(screen.width() / 2 + 4, screen.height() / 2)).manhattanLength() <
               std::max(80, screen.width() / 16);
    };
    const QRect before = nextFlash(from, m_panel);
    QVERIFY2(centred(before, from), qPrintable(QStringLiteral("before: text at %1,%2 %3x%4")
                                                   .arg(before.x())
                                                   .arg(before.y())
                                                   .arg(before.width())
                                                   .arg(before.height())));
    QTest::qWait(1200); // that flash gone

    QVERIFY(setScreenSize(to));
    QTest::qWait(300);
    holdFlashes(); // the screen's change may have moved the pointer
    for (int i = 0; i < 2; ++i) {
        const QRect after = nextFlash(to, m_panel);
        const QString where = QStringLiteral("after: text at %1,%2 %3x%4")
                                  .arg(after.x())
                                  .arg(after.y())
                                  .arg(after.width())
                                  .arg(after.height());
        qInfo("%s", qPrintable(where));
        QVERIFY2(!after.isEmpty(), "a flash on the changed screen");
        QVERIFY2(QRect(QPoint(0, 0), to).contains(after) && centred(after, to), qPrintable(where));
        // Laid out in the whole new width, not in a quarter of it.
        QVERIFY2(after.width() > to.width() / 4, qPrintable(where));
        QTest::qWait(1200);
    }
    QVERIFY(m_program->running());
}

QTEST_MAIN(E2eScreenChanges)
#include "e2e_screen_changes.moc"
