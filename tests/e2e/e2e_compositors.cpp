// e2e: weston mutter kwin sway
// The built program on the Wayland desktops users have (weston, mutter, KWin, sway, each nested in
// the test's Xvfb with its Xwayland), watched on the screen the compositor draws, next to a plain
// X11 flasher on the same desktop: every flash shows, never less often than the plain flasher's,
// for no longer than its time and two of the compositor's frames, transparent around the text; a
// click between two flashes reaches the Wayland window under them; and a second start with the
// activation token the compositor gave a launcher's window for a click brings the panel in front of
// that window. The Wayland window keeps its keyboard focus while flashes come and go over it.
#include "e2e/ProgramUnderTest.h"
#include "e2e/ScreenProbe.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>
#include <algorithm>
#include <cstdio>

namespace {

constexpr QRgb kMagenta = qRgb(255, 0, 255);
constexpr int kOnMs = 16; // the plain flasher's on-time, and Time On Screen "Shortest"
constexpr int kPlainFlashes = 12;
// Ticks come 1 s and 2 s after the panel opens, then every 2 s: 16 within 31 s, the next at 32 s.
constexpr int kProgramFlashes = 16;
constexpr qint64 kProgramRunNs = 31'000'000'000;
// Up for its time, at most two frames of a 60 Hz compositor more, and the probe's sampling slack.
constexpr double kLongestMs = kOnMs + 2 * 1000.0 / 60 + 5;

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

} // namespace

class E2eCompositors : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void flashesShowBrieflyAndClicksPass();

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

    QString m_compositor;
    QRect m_clickArea;
    QPoint m_rest; // where the pointer waits
    QProcess m_target;
    bool m_targetActive = false;
    QProcess m_launcher; // gets an activation token for each click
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

int E2eCompositors::targetFocusLosses()
{
    int losses = 0;
    while (m_target.canReadLine()) {
        const QByteArray line = m_target.readLine().trimmed();
        if (line == "active 1" || line == "active 0") {
            const bool active = line.endsWith('1');
            losses += m_targetActive && !active;
            m_targetActive = active;
        }
    }
    return losses;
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
    m_program->write(QStringLiteral("glimmerline27.txt"),
                     "#Window1Position 70,10\n#PeriodBetweenFlashes 10000\n#Darkness 255\n#MyMode Random\n"
                     "#RGBcolor 255\t0\t255\n#ThisFontSize 20\n#MyTime2Min 2000\n#MyTime2Max 2000\n"
                     "#MyAutoMin False\n#ReverseMode False\n#MainDisplayFlag True\n#TimeOnScreen Shortest\n");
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

    // A launcher's window opens over everything, the panel included (sway tiles it beside the other
    // and keeps the floating panel above both), and is clicked. A second start with the token the
    // compositor issued for that click, as a launcher starts a program, brings the panel in front.
    // (weston 10 issues no tokens.) It opens only now, so that the flashes above are measured over
    // the same Wayland window as the click.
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
    const int again = m_program->runAgain({});
    bool inFront = false;
    QElapsedTimer raising;
    raising.start();
    while (!inFront && raising.elapsed() < 3000) {
        QTest::qWait(100);
        inFront = !covered();
    }
    std::printf("compositors: %s second start %s (covered before %s, token %s)\n", qPrintable(m_compositor),
                inFront ? "raises" : "does not raise", wasCovered ? "yes" : "no", qPrintable(token));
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
    QCOMPARE(again, 0);
    QVERIFY2(reached, "the click between flashes did not reach the Wayland window");
    QVERIFY2(focused, "the click did not give the Wayland window the keyboard");
    QVERIFY2(focusLost == 0, qPrintable(QStringLiteral("the Wayland window lost the keyboard %1 times to "
                                                       "five flashes")
                                            .arg(focusLost)));
    QVERIFY2(launcherClicked, "the click did not reach the launcher's window");
    // sway keeps the floating panel above the tiled launcher; elsewhere a panel never covered proves nothing.
    if (m_compositor != QLatin1String("sway"))
        QVERIFY2(wasCovered, "the click did not put the launcher over the panel");
    if (token != QLatin1String("none")) {
        QVERIFY2(!token.isEmpty(), "the compositor gave the launcher no token for its click");
        QVERIFY2(inFront, "a second start with the launcher's token left the panel behind");
    }
}

QTEST_MAIN(E2eCompositors)
#include "e2e_compositors.moc"
