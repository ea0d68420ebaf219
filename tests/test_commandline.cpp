// The built program's command line, run as a terminal or a desktop shortcut runs it: the answers
// that need no display, the one line it prints when no display can be used, and the hand-over of a
// command or a second start to the program that already runs, over each of the two ways.
#include "support/BuiltProgram.h"
#include "update/Version.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using BuiltProgram::Result;

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void answers_data();
    void answers();
    void handsOver_data();
    void handsOver();

private:
    QProcessEnvironment environment() const;
    void startProgram(QProcess& program, const QProcessEnvironment& env);
    // Waits until a command reaches the program that was just started.
    bool waitUntilServing(const QProcessEnvironment& env);

    std::unique_ptr<QTemporaryDir> m_home;
    QProcess m_bus;
};

void TestCommandLine::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QDir().mkpath(m_home->path() + QStringLiteral("/.config"));
}

void TestCommandLine::cleanup()
{
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.kill();
        m_bus.waitForFinished();
    }
}

// A private home and runtime folder and no session bus: nothing reaches a Glimmerline of the user's.
QProcessEnvironment TestCommandLine::environment() const
{
    QProcessEnvironment env = BuiltProgram::privateEnvironment(m_home->path());
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

// An X display number nothing listens on.
static QString deadDisplay()
{
    for (int n = 90; n < 200; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    return QStringLiteral(":199");
}

void TestCommandLine::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment"); // NAME=value to set, NAME= to remove
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");  // expected in standard output
    QTest::addColumn<QString>("line"); // expected in the one line of standard error; empty: no error

    const QString version = QStringLiteral("Glimmerline %1\n").arg(Version::shortText());
    QTest::newRow("help") << QStringList{"--help"} << QStringList{} << 0 << "glimmerline --toggle-pause"
                          << "";
    QTest::newRow("-h") << QStringList{"-h"} << QStringList{} << 0 << "--resume"
                        << "";
    QTest::newRow("version") << QStringList{"--version"} << QStringList{} << 0 << version << "";
    QTest::newRow("-v") << QStringList{"-v"} << QStringList{} << 0 << version << "";
    QTest::newRow("unknown option") << QStringList{"--flash-now"} << QStringList{} << 2 << ""
                                    << "Unknown option 'flash-now'";
    QTest::newRow("two actions") << QStringList{"--pause", "--resume"} << QStringList{} << 2 << ""
                                 << "only one of";
    QTest::newRow("an argument") << QStringList{"messages.txt"} << QStringList{} << 2 << ""
                                 << "Unexpected argument 'messages.txt'";
    QTest::newRow("toggle, nothing running") << QStringList{"--toggle-pause"} << QStringList{} << 1 << ""
                                             << "Glimmerline is not running";
    QTest::newRow("resume, nothing running") << QStringList{"--resume"} << QStringList{} << 1 << ""
                                             << "Glimmerline is not running";

    // Started with no display to use: one line, status 1, never Qt's plugin abort.
    QTest::newRow("no display") << QStringList{} << QStringList{"QT_QPA_PLATFORM="} << 1 << ""
                                << "no display (DISPLAY is not set)";
    QTest::newRow("Wayland without XWayland")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=wayland-7"} << 1 << ""
        << "runs through XWayland";
    QTest::newRow("Wayland asked for") // still XWayland, which is not there
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wayland-7"} << 1 << ""
        << "runs through XWayland";
    QTest::newRow("X server not there")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=", "DISPLAY=" + deadDisplay()} << 1 << ""
        << "cannot open the X display \"" + deadDisplay() + "\"";
    QTest::newRow("X server not there, xcb asked for")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=" + deadDisplay()} << 1 << ""
        << "cannot open the X display";
}

void TestCommandLine::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, line);
    QProcessEnvironment env = this->environment();
    for (const QString& setting : environment) {
        const QString name = setting.section(QLatin1Char('='), 0, 0);
        const QString value = setting.section(QLatin1Char('='), 1);
        if (value.isEmpty())
            env.remove(name);
        else
            env.insert(name, value);
    }
    const Result r = BuiltProgram::run(arguments, env);
    QVERIFY2(!r.crashed, qPrintable(r.err));
    QCOMPARE(r.status, status);
    QVERIFY2(r.out.contains(out), qPrintable(r.out));
    if (line.isEmpty()) {
        QCOMPARE(r.err, QString());
    } else {
        QVERIFY2(r.err.startsWith(QLatin1String("glimmerline: ")) && r.err.contains(line), qPrintable(r.err));
        QVERIFY2(r.err.endsWith(QLatin1Char('\n')) && r.err.count(QLatin1Char('\n')) == 1, qPrintable(r.err));
    }
    QVERIFY(QDir(m_home->path() + QStringLiteral("/.config")).isEmpty()); // nothing started
}

void TestCommandLine::startProgram(QProcess& program, const QProcessEnvironment& env)
{
    QProcessEnvironment offscreen = env;
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QVERIFY(BuiltProgram::start(program, {}, offscreen));
}

bool TestCommandLine::waitUntilServing(const QProcessEnvironment& env)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        if (BuiltProgram::run({QStringLiteral("--resume")}, env).status == 0)
            return true;
        QThread::msleep(100);
    }
    return false;
}

void TestCommandLine::handsOver_data()
{
    QTest::addColumn<bool>("sessionBus");
    QTest::newRow("session bus") << true;
    QTest::newRow("runtime-folder socket") << false;
}

// One program per session: a command or a second start reaches the running program and ends; a
// program that was killed leaves nothing that keeps the next one from serving.
void TestCommandLine::handsOver()
{
    QFETCH(bool, sessionBus);
    QProcessEnvironment env = environment();
    if (sessionBus) {
        m_bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        QVERIFY(m_bus.waitForReadyRead(10000));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(m_bus.readLine()).trimmed());
    }
    const QString socket = m_home->path() + QStringLiteral("/app.glimmerline.Glimmerline");

    QProcess first;
    startProgram(first, env);
    QVERIFY(waitUntilServing(env));
    QVERIFY(QFile::exists(socket)); // on a bus as well: it serves when the bus does not
    for (const char* action : {"--toggle-pause", "--pause", "--resume"}) {
        const Result r = BuiltProgram::run({QLatin1String(action)}, env);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, QString());
    }
    QProcess second;
    startProgram(second, env);
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    // Killed: the bus drops the name; the socket and the lock stay behind but are stale.
    first.kill();
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(BuiltProgram::run({QStringLiteral("--pause")}, env).status, 1);
    QProcess third;
    startProgram(third, env);
    QVERIFY(waitUntilServing(env));
    third.terminate();
    QVERIFY(third.waitForFinished(30000));
    QCOMPARE(third.exitCode(), 0);
    QCOMPARE(BuiltProgram::run({QStringLiteral("--pause")}, env).status, 1);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
