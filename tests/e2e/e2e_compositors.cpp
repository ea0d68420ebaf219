// e2e: weston mutter kwin sway
// The built program on the Wayland desktops users have (weston, mutter, KWin, sway, each nested in
// the test's Xvfb with its Xwayland), watched on the screen the compositor draws, next to a plain
// X11 flasher on the same desktop: every flash shows, never less often than the plain flasher's,
// for no longer than its time and two of the compositor's frames, transparent around the text; a
// click between two flashes reaches the Wayland window under them; and a second start with the
// activation token the compositor gave a launcher's window for a click brings the panel in front of
// that window. The Wayland window keeps its keyboard focus while flashes come and go over it; clicks
// and keys reach it while a flash is up over the pointer as well as between flashes; and flashes
// show over it when it is full screen and has the focus, as a video the user clicked.
#include "e2e/FakeInput.h"
#include "e2e/ProgramUnderTest.h"
#include "e2e/ScreenProbe.h"
#include "support/SettingsText.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

constexpr QRgb kMagenta = qRgb(255, 0, 255);
constexpr int kOnMs = 16; // the plain flasher's on-time, and Time On Screen "Shortest"
constexpr int kPlainFlashes = 12;
// Ticks come 1 s and 2 s after the panel opens, then every 2 s: 16 within 31 s, the next at 32 s.
constexpr int kProgramFlashes = 16;
constexpr qint64 kProgramRunNs = 31'000'000'000;
// Up for its time, at most two frames of a 60 Hz compositor more, and the probe's sampling slack.
constexpr double kLongestMs = kOnMs + 2 * 1000.0 / 60 + 5;
constexpr qint64 kPeriodNs = 2'000'000'000; // between two of the program's flashes
constexpr int kAimedFlashes = 8;            // clicked through, and as many times clicked between two
constexpr int kTypedKeys = 2000;            // 5 ms apart
constexpr int kFullScreenFlashes = 6;       // within 12 s

struct Seen {
    int flashes = 0;
    double longestMs = 0;
    int black = 0;
};

// The flashes seen between two probe times; a flash drawn in two goes (text, a frame without it,
// text again) counts once.
Seen seenBetween(const std::vector<ScreenProbe::Sample>& all, qint64 from, qint64 to)
{
    std::vector<ScreenProbe::Sample> samples;
    Seen seen;
    for (const ScreenProbe::Sample& s : all)
        if (s.ns >= from && s.ns <= to)
            samples.push_back(s);
    // Black that comes with the text (a window that failed to be transparent), over what the screen
    // shows there without it (a window's own black, KWin's panel without its decoration).
    std::vector<int> without;
    for (const ScreenProbe::Sample& s : samples)
        if (s.text < 50)
            without.push_back(s.black);
    std::sort(without.begin(), without.end());
    const int usual = without.empty() ? 0 : without[without.size() / 2];
    for (const ScreenProbe::Sample& s : samples)
        if (s.text >= 50)
            seen.black = std::max(seen.black, s.black - usual);
    std::vector<std::pair<qint64, qint64>> flashes;
    for (const auto& span : ScreenProbe::visibleSpans(samples, 50)) {
        if (!flashes.empty() && span.first - flashes.back().second < 150'000'000)
            flashes.back().second = span.second;
        else
            flashes.push_back(span);
    }
    seen.flashes = int(flashes.size());
    for (const auto& f : flashes)
        seen.longestMs = std::max(seen.longestMs, (f.second - f.first) / 1e6);
    return seen;
}

// Whether the first sample taken after `ns` shows the text.
bool upAt(const std::vector<ScreenProbe::Sample>& samples, qint64 ns)
{
    const auto after = std::upper_bound(samples.begin(), samples.end(), ns,
                                        [](qint64 t, const ScreenProbe::Sample& s) { return t < s.ns; });
    return after != samples.end() && after->text >= 50;
}

// weston 10 offers clients no layer above its full-screen windows and none that lets input through:
// Xwayland gives the program's override-redirect window a full input region whatever its input
// shape, and weston stacks it below a full-screen window. Its figures are printed, not held to.
bool offersOverlay(const QString& compositor)
{
    return compositor != QLatin1String("weston");
}

} // namespace

class E2eCompositors : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void flashesShowBrieflyAndClicksPass();
    void clicksAndKeysDuringFlashesReachTheWindowBelow();
    void flashesShowOverAFullScreenFocusedWindow();
    void secondStartRaisesThePanel();

private:
    QProcessEnvironment onXwayland() const;
    struct Session {
        Seen map, parked, program;
        bool meetsGoal() const;
    };
    bool runPlainFlasher(const QString& mode, Seen* seen);
    // The plain flasher both ways, then the program for half a minute, left running.
    bool runSession(Session* session);
    QString findPanel(int timeoutMs);
    QRect panelMiddle() const;
    // The token the launcher got for its latest click: "none" where the compositor offers none.
    QString lastToken();
    // Returns half a second after the next flash has gone.
    void waitForFlashToGo();
    // A click between flashes on the click area turns the Wayland window there green.
    bool clickBetweenFlashes();
    // Reads what the Wayland window said of its focus; returns how often it lost it meanwhile.
    int targetFocusLosses();
    // Reads the Wayland window's lines into the counts below.
    void readTarget();
    // Waits for a flash to come up (after a moment without one); false when none came.
    bool waitForFlashToShow(int timeoutMs);
    // Moves the pointer to a few pixels beside `at`, as a hand does before it clicks (a compositor
    // may look for the surface under a pointer only when it moves), clicks and presses the key, then
    // waits up to half a second for the Wayland window to report both. Returns the presses and keys
    // that reached it, and sets `handled` to the probe's time once the X server had them all.
    std::pair<int, int> clickAndType(QPoint at, qint64* handled = nullptr);
    struct Burst {
        int sent = 0;             // clicks, each with a key press
        int inFlash = 0;          // of them, handled by the X server while the flash was on the screen
        int clicks = 0, keys = 0; // that reached the Wayland window
        qint64 flashStart = -1, flashEnd = -1;
    };
    // Clicks beside `at`, each with a key press, every 3 ms from 50 ms before `expected` until the flash
    // that comes then has gone from the screen: the probe sees a flash only once the compositor has
    // drawn it, by when the program may have taken it down already, and a click aimed at what the
    // screen shows would come too late.
    Burst clickThroughFlash(QPoint at, qint64 expected);

    QString m_compositor;
    QRect m_clickArea;
    QPoint m_rest; // where the pointer waits
    QProcess m_target;
    bool m_targetActive = false;
    int m_nudge = 4;
    int m_targetLosses = 0;
    int m_targetPresses = 0;
    int m_targetKeys = 0;
    bool m_targetFullScreen = false;
    std::unique_ptr<FakeInput> m_input; // on the outer X server, which the compositor reads
    QProcess m_launcher;                // gets an activation token for each click
    QString m_panel;
    std::unique_ptr<ProgramUnderTest> m_program;
    std::unique_ptr<ScreenProbe> m_probe;
};

void E2eCompositors::initTestCase()
{
    m_compositor = qEnvironmentVariable("GLIMMERLINE_E2E_VARIANT");
    QVERIFY2(!qEnvironmentVariableIsEmpty("GLIMMERLINE_XWAYLAND_DISPLAY"),
             "run under run-under-weston, -mutter, -kwin or -sway");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Bottom right: clear of the panel, the text and every title bar.
    m_clickArea = QRect(screen.right() - 300, screen.bottom() - 150, 200, 100);
    // The pointer, which some compositors draw, away from every area read and over the Wayland window's
    // content: nested mutter, once an X window of the program is up, passes the outer server's pointer
    // jumps to no Wayland client, which keeps the place where the pointer entered it.
    m_rest = QPoint(screen.right() - 10, screen.bottom() - 10);
    x11(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(m_rest.x()), QString::number(m_rest.y())});
    m_target.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_target.start(qEnvironmentVariable("GLIMMERLINE_WAYLAND_TARGET"), {});
    QVERIFY(m_target.waitForStarted(10000));
    QTRY_VERIFY2_WITH_TIMEOUT(pixelsOfColour(m_clickArea, Qt::blue) ==
                                  m_clickArea.width() * m_clickArea.height(),
                              qPrintable(m_compositor + QStringLiteral(" shows no Wayland window")), 15000);

    // The middle of the screen, where both the plain flasher's box and the program's text lie: wide and
    // high enough for a short message, and for the lines of a long one around the middle.
    m_probe = std::make_unique<ScreenProbe>(
        QRect(screen.center().x() - 400, screen.center().y() - 100, 800, 200), kMagenta);
    m_probe->useSharedMemory(2000);
    m_probe->startAndWait();
    QVERIFY2(!m_probe->failed(), "the screen cannot be read through MIT-SHM");
    m_input = std::make_unique<FakeInput>();
    QVERIFY2(m_input->ok(), "no XTEST, or no key that types \"a\"");
}

void E2eCompositors::cleanupTestCase()
{
    if (m_probe)
        m_probe->stop();
    if (m_program)
        m_program->kill();
    for (QProcess* window : {&m_launcher, &m_target}) {
        window->terminate();
        window->waitForFinished(5000);
    }
}

QProcessEnvironment E2eCompositors::onXwayland() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("GLIMMERLINE_XWAYLAND_DISPLAY"));
    return env;
}

bool E2eCompositors::runPlainFlasher(const QString& mode, Seen* seen)
{
    QProcess flasher;
    flasher.setProcessEnvironment(onXwayland());
    flasher.setProcessChannelMode(QProcess::ForwardedChannels);
    const qint64 from = m_probe->now();
    flasher.start(qEnvironmentVariable("GLIMMERLINE_PLAIN_FLASHER"),
                  {mode, QString::number(kPlainFlashes), QStringLiteral("400"), QString::number(kOnMs)});
    if (!flasher.waitForFinished(30000) || flasher.exitCode() != 0)
        return false;
    QThread::msleep(100); // the last flash's end
    *seen = seenBetween(m_probe->samples(), from, m_probe->now());
    return true;
}

void E2eCompositors::waitForFlashToGo()
{
    const qint64 from = m_probe->now();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        const auto samples = m_probe->samples();
        const auto spans = ScreenProbe::visibleSpans(samples, 50);
        if (!spans.empty() && spans.back().first > from && samples.back().text < 50)
            break;
        QTest::qWait(10);
    }
    QTest::qWait(500);
}

bool E2eCompositors::clickBetweenFlashes()
{
    // Nested mutter now and then misses an XTest jump of the pointer and clicks where it last saw it: a
    // click that did not arrive is tried again, twice, a moment after the next flash has gone. A window
    // of the program that took the clicks would take all three.
    const QPoint click = m_clickArea.center();
    bool reached = false;
    for (int attempt = 0; attempt < 3 && !reached; ++attempt) {
        waitForFlashToGo();
        x11(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(click.x()), QString::number(click.y()),
             QStringLiteral("click"), QStringLiteral("1")});
        x11(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(m_rest.x()), QString::number(m_rest.y())});
        QElapsedTimer clock;
        clock.start();
        while (!reached && clock.elapsed() < 1500) {
            reached = pixelsOfColour(m_clickArea, Qt::green) > m_clickArea.width() * m_clickArea.height() / 2;
            if (!reached)
                QTest::qWait(100);
        }
    }
    return reached;
}

void E2eCompositors::readTarget()
{
    while (m_target.canReadLine()) {
        const QByteArray line = m_target.readLine().trimmed();
        if (line == "active 1" || line == "active 0") {
            const bool active = line.endsWith('1');
            m_targetLosses += m_targetActive && !active;
            m_targetActive = active;
        } else if (line.startsWith("press")) {
            ++m_targetPresses;
        } else if (line == "key") {
            ++m_targetKeys;
        } else if (line.startsWith("fullscreen ")) {
            m_targetFullScreen = line.endsWith('1');
        }
    }
}

int E2eCompositors::targetFocusLosses()
{
    readTarget();
    return std::exchange(m_targetLosses, 0);
}

bool E2eCompositors::waitForFlashToShow(int timeoutMs)
{
    // Polled, not waited for with the event loop: a flash may stay up 16 ms.
    QElapsedTimer clock;
    clock.start();
    bool off = false;
    while (clock.elapsed() < timeoutMs) {
        const int text = m_probe->latest().text;
        if (text < 50)
            off = true;
        else if (off)
            return true;
        QThread::usleep(200);
    }
    return false;
}

E2eCompositors::Burst E2eCompositors::clickThroughFlash(QPoint at, qint64 expected)
{
    Burst burst;
    while (m_probe->now() < expected - 50'000'000)
        QThread::usleep(500);
    readTarget();
    const int presses = m_targetPresses;
    const int keys = m_targetKeys;
    std::vector<qint64> handled;
    const qint64 from = m_probe->now();
    bool seen = false;
    while (m_probe->now() < from + 300'000'000) {
        m_nudge = -m_nudge;
        m_input->moveTo(at + QPoint(m_nudge, 0));
        m_input->click();
        m_input->key();
        m_input->sync();
        handled.push_back(m_probe->now());
        const ScreenProbe::Sample s = m_probe->latest();
        if (s.text >= 50 && s.ns > from)
            seen = true;
        else if (seen && s.text < 50)
            break;
        QThread::usleep(3000);
    }
    burst.sent = int(handled.size());
    QElapsedTimer clock;
    clock.start();
    do {
        QTest::qWait(10);
        readTarget();
    } while (clock.elapsed() < 700 &&
             (m_targetPresses - presses < burst.sent || m_targetKeys - keys < burst.sent));
    burst.clicks = m_targetPresses - presses;
    burst.keys = m_targetKeys - keys;
    const auto samples = m_probe->samples();
    for (const auto& span : ScreenProbe::visibleSpans(samples, 50))
        if (span.first > from && span.first <= handled.back()) {
            burst.flashStart = span.first;
            burst.flashEnd = span.second;
            break;
        }
    burst.inFlash =
        int(std::count_if(handled.begin(), handled.end(), [&](qint64 t) { return upAt(samples, t); }));
    return burst;
}

std::pair<int, int> E2eCompositors::clickAndType(QPoint at, qint64* handled)
{
    readTarget();
    const int presses = m_targetPresses;
    const int keys = m_targetKeys;
    m_nudge = -m_nudge; // a move to where the pointer is would be no move
    m_input->moveTo(at + QPoint(m_nudge, 0));
    m_input->click();
    m_input->key();
    m_input->sync();
    if (handled)
        *handled = m_probe->now();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500 && (m_targetPresses == presses || m_targetKeys == keys)) {
        QTest::qWait(10);
        readTarget();
    }
    return {m_targetPresses - presses, m_targetKeys - keys};
}

QString E2eCompositors::findPanel(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QProcess search;
        search.setProcessEnvironment(onXwayland());
        search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Glimmerline$"});
        search.waitForFinished(5000);
        const QString panel = QString::fromUtf8(search.readAllStandardOutput()).trimmed();
        if (!panel.isEmpty())
            return panel;
        QTest::qWait(100);
    }
    return {};
}

QRect E2eCompositors::panelMiddle() const
{
    QProcess info;
    info.setProcessEnvironment(onXwayland());
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), m_panel});
    info.waitForFinished(5000);
    QRect r;
    for (QString line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        const int value = line.section(QLatin1Char(':'), 1).trimmed().toInt();
        if (line.startsWith(QLatin1String("Absolute upper-left X:")))
            r.moveLeft(value);
        else if (line.startsWith(QLatin1String("Absolute upper-left Y:")))
            r.moveTop(value);
        else if (line.startsWith(QLatin1String("Width:")))
            r.setWidth(value);
        else if (line.startsWith(QLatin1String("Height:")))
            r.setHeight(value);
    }
    return QRect(r.center() - QPoint(50, 30), QSize(100, 60));
}

QString E2eCompositors::lastToken()
{
    QString token;
    QElapsedTimer clock;
    clock.start();
    while (token.isEmpty() && clock.elapsed() < 2000) {
        QTest::qWait(100);
        while (m_launcher.canReadLine()) {
            const QString line = QString::fromUtf8(m_launcher.readLine()).trimmed();
            if (line.startsWith(QLatin1String("token ")))
                token = line.mid(6);
        }
    }
    return token;
}

bool E2eCompositors::runSession(Session* session)
{
    if (!runPlainFlasher(QStringLiteral("map"), &session->map) ||
        !runPlainFlasher(QStringLiteral("parked"), &session->parked))
        return false;
    m_program = std::make_unique<ProgramUnderTest>();
    m_program->write(QStringLiteral("glimmerline27.txt"), settingsText({.color = "255\t0\t255",
                                                                        .intervalMin = "2000",
                                                                        .intervalMax = "2000",
                                                                        .timeOnScreen = "Shortest"}));
    // As a Wayland session starts it: it must take XWayland even with Qt told to use Wayland.
    m_program->setEnvironment(QStringLiteral("DISPLAY"),
                              qEnvironmentVariable("GLIMMERLINE_XWAYLAND_DISPLAY"));
    m_program->setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // The program's runtime folder is a private one: the compositor's socket by its whole path.
    m_program->setEnvironment(QStringLiteral("WAYLAND_DISPLAY"), qEnvironmentVariable("XDG_RUNTIME_DIR") +
                                                                     QLatin1Char('/') +
                                                                     qEnvironmentVariable("WAYLAND_DISPLAY"));
    const qint64 from = m_probe->now();
    m_program->start();
    m_panel = findPanel(20000);
    if (m_panel.isEmpty())
        return false;
    const qint64 opened = m_probe->now();
    while (m_probe->now() < opened + kProgramRunNs)
        QTest::qWait(100);
    session->program = seenBetween(m_probe->samples(), from, m_probe->now());
    std::printf("compositors: %s seen %d/%d plain-map %d/%d plain-parked %d/%d longest %.0f ms (plain %.0f, "
                "%.0f) black %d\n",
                qPrintable(m_compositor), session->program.flashes, kProgramFlashes, session->map.flashes,
                kPlainFlashes, session->parked.flashes, kPlainFlashes, session->program.longestMs,
                session->map.longestMs, session->parked.longestMs, session->program.black);
    std::fflush(stdout);
    return true;
}

bool E2eCompositors::Session::meetsGoal() const
{
    const int plainBest = std::max(map.flashes, parked.flashes);
    return program.flashes >= kProgramFlashes - 1 &&
           program.flashes * kPlainFlashes >= plainBest * kProgramFlashes &&
           program.longestMs <= kLongestMs && program.black == 0;
}

void E2eCompositors::flashesShowBrieflyAndClicksPass()
{
    // A machine busy with other work holds up the compositor's frames, the plain flasher's too, and a
    // flash may miss the screen or stay a frame longer: a session that falls short is run once more,
    // and the second one counts. A program that misses the goal misses it twice.
    Session session;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_program)
            m_program->kill();
        QVERIFY2(runSession(&session), "the plain flasher failed on Xwayland, or no control panel showed");
        if (session.meetsGoal())
            break;
    }
    const Seen& program = session.program;
    const Seen& map = session.map;
    const Seen& parked = session.parked;

    // Between two flashes, a click on the Wayland window reaches it: a moment after one has gone (a long
    // message's window reaches down to the click, and the program's clock need not start with the panel).
    const bool reached = clickBetweenFlashes();
    std::printf("compositors: %s click %s\n", qPrintable(m_compositor), reached ? "ok" : "lost");
    std::fflush(stdout);

    // The clicked window has the keyboard, and keeps it over the next five flashes: a flash that took
    // the focus would take the keys typed meanwhile.
    QTest::qWait(300);
    targetFocusLosses();
    const bool focused = m_targetActive;
    QTest::qWait(10'500);
    const int focusLost = targetFocusLosses();
    std::printf("compositors: %s target focused %s, lost %d times over five flashes\n",
                qPrintable(m_compositor), focused ? "yes" : "no", focusLost);
    std::fflush(stdout);

    QVERIFY2(program.flashes >= kProgramFlashes - 1,
             qPrintable(QStringLiteral("%1 of %2 flashes seen").arg(program.flashes).arg(kProgramFlashes)));
    const int plainBest = std::max(map.flashes, parked.flashes);
    QVERIFY2(program.flashes * kPlainFlashes >= plainBest * kProgramFlashes,
             qPrintable(QStringLiteral("%1 of %2 flashes seen, the plain flasher's %3 of %4")
                            .arg(program.flashes)
                            .arg(kProgramFlashes)
                            .arg(plainBest)
                            .arg(kPlainFlashes)));
    QVERIFY2(program.longestMs <= kLongestMs,
             qPrintable(QStringLiteral("a flash stayed %1 ms on the screen").arg(program.longestMs)));
    QVERIFY2(program.black == 0, "black pixels around the text: the overlay is not transparent");
    QVERIFY2(reached, "the click between flashes did not reach the Wayland window");
    QVERIFY2(focused, "the click did not give the Wayland window the keyboard");
    QVERIFY2(focusLost == 0, qPrintable(QStringLiteral("the Wayland window lost the keyboard %1 times to "
                                                       "five flashes")
                                            .arg(focusLost)));
}

void E2eCompositors::clicksAndKeysDuringFlashesReachTheWindowBelow()
{
    if (!m_program || m_panel.isEmpty())
        QSKIP("the program did not start");
    // Aimed at the middle of the screen, inside the box of every message's text (its window there):
    // clicks through each of eight flashes, then one well between it and the next.
    const QPoint middle = QGuiApplication::primaryScreen()->geometry().center();
    targetFocusLosses();
    const bool focused = m_targetActive;
    Burst during;
    int flashesHit = 0;  // flashes that clicks went out during
    int flashesLost = 0; // flashes during which clicks were lost
    int betweenClicks = 0, betweenKeys = 0;
    qint64 expected = waitForFlashToShow(5000) ? m_probe->latest().ns + kPeriodNs : -1;
    for (int attempt = 0; expected >= 0 && flashesHit < kAimedFlashes && attempt < kAimedFlashes + 4;
         ++attempt) {
        while (m_probe->now() < expected - 150'000'000)
            QTest::qWait(10);
        const Burst burst = clickThroughFlash(middle, expected);
        during.sent += burst.sent;
        during.inFlash += burst.inFlash;
        during.clicks += burst.clicks;
        during.keys += burst.keys;
        if (burst.flashStart < 0 || burst.inFlash == 0) {
            // Off the beat: found again from the next flash.
            expected = waitForFlashToShow(5000) ? m_probe->latest().ns + kPeriodNs : -1;
            continue;
        }
        ++flashesHit;
        flashesLost += burst.clicks < burst.sent;
        expected = burst.flashStart + kPeriodNs;
        while (m_probe->now() < burst.flashEnd + 600'000'000)
            QTest::qWait(10);
        const auto [clicks, keys] = clickAndType(middle);
        betweenClicks += clicks > 0;
        betweenKeys += keys > 0;
    }
    std::printf("compositors: %s clicks through flashes lost at %d of %d flashes, %d/%d reached the Wayland "
                "window (%d while a flash was on the screen), keys %d/%d; between flashes clicks %d/%d keys "
                "%d/%d\n",
                qPrintable(m_compositor), flashesLost, flashesHit, during.clicks, during.sent, during.inFlash,
                during.keys, during.sent, betweenClicks, flashesHit, betweenKeys, flashesHit);
    std::fflush(stdout);

    // Keys typed fast, 5 ms apart, while flashes come and go.
    std::vector<qint64> keysSent;
    keysSent.reserve(kTypedKeys);
    const qint64 typingFrom = m_probe->now();
    readTarget();
    const int keysBefore = m_targetKeys;
    std::thread typist([&] {
        FakeInput input;
        const timespec half{0, 2'500'000};
        for (int i = 0; i < kTypedKeys; ++i) {
            input.keyDown();
            keysSent.push_back(m_probe->now());
            nanosleep(&half, nullptr);
            input.keyUp();
            nanosleep(&half, nullptr);
        }
        input.sync();
    });
    while (m_probe->now() < typingFrom + 5'000'000'000LL * kTypedKeys / 1000)
        QTest::qWait(50);
    typist.join();
    const qint64 typingTo = m_probe->now();
    QTest::qWait(1000);
    readTarget();
    const int typed = m_targetKeys - keysBefore;
    const auto samples = m_probe->samples();
    const int typedInFlashes =
        int(std::count_if(keysSent.begin(), keysSent.end(), [&](qint64 t) { return upAt(samples, t); }));
    const int flashesWhileTyping = seenBetween(samples, typingFrom, typingTo).flashes;
    const int focusLost = targetFocusLosses();
    std::printf("compositors: %s typed keys %d/%d arrived (%d typed while one of %d flashes was up); "
                "focus lost %d times\n",
                qPrintable(m_compositor), typed, kTypedKeys, typedInFlashes, flashesWhileTyping, focusLost);
    std::fflush(stdout);

    QVERIFY2(focused, "the Wayland window had no keyboard focus");
    QVERIFY2(flashesHit == kAimedFlashes,
             qPrintable(QStringLiteral("clicks went out while the flash was up at %1 of %2 flashes")
                            .arg(flashesHit)
                            .arg(kAimedFlashes)));
    QVERIFY2(flashesWhileTyping >= 2 && typedInFlashes > 0, "the keys were not typed while flashes were up");
    QVERIFY2(focusLost == 0,
             qPrintable(QStringLiteral("the Wayland window lost the keyboard %1 times").arg(focusLost)));
    QCOMPARE(betweenClicks, kAimedFlashes);
    QCOMPARE(betweenKeys, kAimedFlashes);
    QCOMPARE(during.keys, during.sent);
    QCOMPARE(typed, kTypedKeys);
    if (offersOverlay(m_compositor))
        QVERIFY2(during.clicks == during.sent,
                 qPrintable(QStringLiteral("clicks through a flash were lost at %1 of %2 flashes (%3 of %4 "
                                           "reached the Wayland window)")
                                .arg(flashesLost)
                                .arg(flashesHit)
                                .arg(during.clicks)
                                .arg(during.sent)));
}

void E2eCompositors::flashesShowOverAFullScreenFocusedWindow()
{
    if (!m_program || m_panel.isEmpty())
        QSKIP("the program did not start");
    // The Wayland window goes full screen (the compositor says so, and it covers the desktop's panels)
    // and is clicked between two flashes; the flashes of the next 12 s show over it, and it keeps the
    // keyboard.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect top(screen.left(), screen.top(), screen.width(), 30);
    m_target.write("fullscreen\n");
    bool fullScreen = false;
    QElapsedTimer clock;
    clock.start();
    while (!fullScreen && clock.elapsed() < 5000) {
        QTest::qWait(100);
        readTarget();
        fullScreen = m_targetFullScreen && pixelsOfColour(top, Qt::green) == top.width() * top.height();
    }
    waitForFlashToGo();
    const int clicked = clickAndType(screen.center()).first;
    QTest::qWait(300);
    targetFocusLosses();
    const bool focused = m_targetActive;
    const qint64 from = m_probe->now();
    while (m_probe->now() < from + 12'000'000'000LL)
        QTest::qWait(100);
    const int seen = seenBetween(m_probe->samples(), from, m_probe->now()).flashes;
    const int focusLost = targetFocusLosses();
    std::printf("compositors: %s full screen %s, clicked %s, focused %s, flashes seen over it %d/%d, focus "
                "lost %d times\n",
                qPrintable(m_compositor), fullScreen ? "yes" : "no", clicked ? "yes" : "no",
                focused ? "yes" : "no", seen, kFullScreenFlashes, focusLost);
    std::fflush(stdout);
    m_target.write("maximized\n");
    QTest::qWait(1000);

    QVERIFY2(fullScreen, "the Wayland window did not go full screen");
    QVERIFY2(clicked && focused, "the full-screen window did not take the click and the keyboard");
    QVERIFY2(focusLost == 0,
             qPrintable(QStringLiteral("the full-screen window lost the keyboard %1 times").arg(focusLost)));
    if (offersOverlay(m_compositor))
        QVERIFY2(seen >= kFullScreenFlashes - 1,
                 qPrintable(QStringLiteral("%1 of %2 flashes seen over the full-screen window")
                                .arg(seen)
                                .arg(kFullScreenFlashes)));
}

void E2eCompositors::secondStartRaisesThePanel()
{
    if (!m_program || m_panel.isEmpty())
        QSKIP("the program did not start");
    // A launcher's window opens over everything, the panel included (sway tiles it beside the other
    // and keeps the floating panel above both), and is clicked. A second start with the token the
    // compositor issued for that click, as a launcher starts a program, brings the panel in front.
    // (weston 10 issues no tokens.) It opens last, so that every flash before is measured over the
    // same Wayland window as the clicks.
    m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_launcher.start(qEnvironmentVariable("GLIMMERLINE_WAYLAND_LAUNCHER"), {});
    QVERIFY(m_launcher.waitForStarted(10000));
    QTRY_VERIFY2_WITH_TIMEOUT(pixelsOfColour(m_clickArea, Qt::blue) ==
                                  m_clickArea.width() * m_clickArea.height(),
                              "the launcher's window did not open", 15000);
    const bool launcherClicked = clickBetweenFlashes();
    std::printf("compositors: %s launcher click %s\n", qPrintable(m_compositor),
                launcherClicked ? "ok" : "lost");
    std::fflush(stdout);
    const QString token = lastToken();
    const QRect middle = panelMiddle();
    auto covered = [&] { return pixelsOfColour(middle, Qt::green) > middle.width() * middle.height() / 2; };
    const bool wasCovered = covered();
    if (token != QLatin1String("none")) {
        m_program->setEnvironment(QStringLiteral("XDG_ACTIVATION_TOKEN"), token);
        m_program->setEnvironment(QStringLiteral("DESKTOP_STARTUP_ID"), token);
    }
    // The panel minimised: a second start brings it back too.
    QProcess minimise;
    minimise.setProcessEnvironment(onXwayland());
    minimise.start(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), m_panel});
    minimise.waitForFinished(5000);
    QTest::qWait(300);
    // Where the panel stays above the launcher (sway), the keyboard tells whether it came forward.
    auto focused = [&] {
        QProcess active;
        active.setProcessEnvironment(onXwayland());
        active.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
        active.waitForFinished(5000);
        return QString::fromUtf8(active.readAllStandardOutput()).trimmed() == m_panel;
    };
    const bool focusedBefore = focused();
    const int again = m_program->runAgain({});
    bool inFront = false;
    bool focusedAfter = false;
    QElapsedTimer raising;
    raising.start();
    while (!(inFront && focusedAfter) && raising.elapsed() < 3000) {
        QTest::qWait(100);
        inFront = !covered();
        focusedAfter = focused();
    }
    std::printf("compositors: %s second start %s (covered before %s, token %s), panel focused %s -> %s\n",
                qPrintable(m_compositor), inFront ? "raises" : "does not raise", wasCovered ? "yes" : "no",
                qPrintable(token), focusedBefore ? "yes" : "no", focusedAfter ? "yes" : "no");
    std::fflush(stdout);

    QCOMPARE(again, 0);
    QVERIFY2(launcherClicked, "the click did not reach the launcher's window");
    // sway keeps the floating panel above the tiled launcher; elsewhere a panel never covered proves nothing.
    if (m_compositor != QLatin1String("sway"))
        QVERIFY2(wasCovered, "the click did not put the launcher over the panel");
    if (token != QLatin1String("none")) {
        QVERIFY2(!token.isEmpty(), "the compositor gave the launcher no token for its click");
        QVERIFY2(inFront, "a second start with the launcher's token left the panel behind");
    }
    // sway gives a window that asks for the keyboard on the visible workspace the keyboard, with the
    // setting README names (the tests' sway has it).
    if (m_compositor == QLatin1String("sway")) {
        QVERIFY2(!focusedBefore, "the panel had the keyboard before the launcher's click");
        QVERIFY2(focusedAfter, "a second start did not give the minimised panel the keyboard on sway");
    }
}

QTEST_MAIN(E2eCompositors)
#include "e2e_compositors.moc"
