// The built program's command line, run as a terminal or a desktop shortcut runs it: the answers
// that need no display, the one line it prints when no display can be used, and the hand-over of a
// command or a second start to the program that already runs, over each of the two ways. The running
// program's socket stays reachable when its file is removed or its file descriptors run out, refuses
// what it does not know, and a runtime folder whose path cannot hold a socket is said at start.
#include "support/BuiltProgram.h"
#include "update/Version.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <sys/resource.h>
#include <sys/stat.h>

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
    void socketStaysReachable_data();
    void socketStaysReachable();
    void unknownCommandIsRefused();
    void senderSaysTheAnswer_data();
    void senderSaysTheAnswer();
    void runtimeFolderTooLong_data();
    void runtimeFolderTooLong();

private:
    QProcessEnvironment environment() const;
    void startProgram(QProcess& program, const QProcessEnvironment& env);
    // Waits until a command reaches the program that was just started.
    bool waitUntilServing(const QProcessEnvironment& env);
    void startBus(QProcessEnvironment& env);
    QString socketPath() const { return m_home->path() + QStringLiteral("/app.glimmerline.Glimmerline"); }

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

void TestCommandLine::startBus(QProcessEnvironment& env)
{
    m_bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    QVERIFY(m_bus.waitForReadyRead(10000));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(m_bus.readLine()).trimmed());
}

static bool sticky(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_ISVTX);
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
    if (sessionBus)
        startBus(env);
    const QString socket = socketPath();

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

void TestCommandLine::socketStaysReachable_data()
{
    QTest::addColumn<QString>("loss");
    // The runtime folder's clean-up, or anyone, removes the file.
    QTest::newRow("socket file removed") << QStringLiteral("removed");
    // More clients held open than the program has file descriptors: its accept fails.
    QTest::newRow("file descriptors used up") << QStringLiteral("descriptors");
}

// Without a session bus, the socket is the one way in: whatever befell it, the commands and a second
// start reach the running program again. Its file and the lock keep the runtime folder's clean-up away.
void TestCommandLine::socketStaysReachable()
{
    QFETCH(QString, loss);
    const QProcessEnvironment env = environment();
    QProcess first;
    if (loss == QLatin1String("descriptors")) {
        // Room for the program (about 14 descriptors offscreen) and a few clients, not for 40.
        first.setChildProcessModifier([] {
            const rlimit limit{24, 24};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
    }
    startProgram(first, env);
    QVERIFY(waitUntilServing(env));

    if (loss == QLatin1String("removed")) {
        QVERIFY(QFile::remove(socketPath()));
    } else {
        std::vector<std::unique_ptr<QLocalSocket>> held;
        for (int i = 0; i < 40; ++i) {
            held.push_back(std::make_unique<QLocalSocket>());
            held.back()->connectToServer(socketPath());
        }
        QTest::qWait(1000);
    }
    QTest::qWait(200);
    for (const char* action : {"--toggle-pause", "--resume"}) {
        const Result r = BuiltProgram::run({QLatin1String(action)}, env);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
    }
    QProcess second;
    startProgram(second, env);
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    QVERIFY(sticky(socketPath()));
    QVERIFY(sticky(socketPath() + QStringLiteral(".lock")));
    first.terminate();
    QVERIFY(first.waitForFinished(30000));
    QCOMPARE(first.exitCode(), 0);
}

// The running program answers a command it does not know, or bytes that are no command, with an error.
void TestCommandLine::unknownCommandIsRefused()
{
    const QProcessEnvironment env = environment();
    QProcess program;
    startProgram(program, env);
    QVERIFY(waitUntilServing(env));
    static const char garbage[] = "\x01\xff\x00\t\t\n";
    for (const QByteArray& line : {QByteArray("flash-now\n"), QByteArray(garbage, sizeof garbage - 1)}) {
        QLocalSocket client;
        client.connectToServer(socketPath());
        QVERIFY(client.waitForConnected(1000));
        client.write(line);
        while (!client.canReadLine())
            QVERIFY(client.waitForReadyRead(5000));
        QCOMPARE(client.readLine(), QByteArray("error unknown command\n"));
    }
    program.terminate();
    QVERIFY(program.waitForFinished(30000));
}

void TestCommandLine::senderSaysTheAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line"); // expected in the one line of standard error; empty: no error
    QTest::newRow("done") << QByteArray("ok") << 0 << QString();
    QTest::newRow("unknown command")
        << QByteArray("error unknown command") << 1
        << QStringLiteral("glimmerline: the running Glimmerline does not know the command toggle-pause.\n");
}

// A running program that does not know the command (an older one, say): the command line says so and
// fails.
void TestCommandLine::senderSaysTheAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(QString, line);
    QByteArray heard;
    std::atomic<int> listening = -1; // not yet
    // Blocking calls on a thread of their own: the command line runs to its end meanwhile.
    std::unique_ptr<QThread> serve(QThread::create([&] {
        QLocalServer running;
        listening = int(running.listen(socketPath()));
        if (!listening || !running.waitForNewConnection(20000))
            return;
        std::unique_ptr<QLocalSocket> client(running.nextPendingConnection());
        while (!client->canReadLine() && client->waitForReadyRead(5000)) {
        }
        heard = client->readLine();
        client->write(answer + '\n');
        client->waitForBytesWritten(5000);
        client->waitForDisconnected(5000);
    }));
    serve->start();
    while (listening < 0)
        QThread::msleep(10);
    if (!listening) {
        serve->wait();
        QFAIL("cannot listen on the socket");
    }
    const Result r = BuiltProgram::run({QStringLiteral("--toggle-pause")}, environment());
    serve->wait();
    QCOMPARE(heard, QByteArray("toggle-pause\n"));
    QCOMPARE(r.err, line);
    QCOMPARE(r.status, status);
}

void TestCommandLine::runtimeFolderTooLong_data()
{
    QTest::addColumn<bool>("sessionBus");
    QTest::addColumn<QString>("reach");
    QTest::newRow("session bus") << true << "other starts reach this Glimmerline over the session bus only";
    QTest::newRow("no session bus")
        << false << "with no session bus either, a second start or glimmerline --toggle-pause cannot reach";
}

// A runtime folder whose path leaves no room for the socket's: the program says so in one line and
// runs on, reached over the session bus when there is one.
void TestCommandLine::runtimeFolderTooLong()
{
    QFETCH(bool, sessionBus);
    QFETCH(QString, reach);
    QProcessEnvironment env = environment();
    if (sessionBus)
        startBus(env);
    const QString folder = m_home->path() + QLatin1Char('/') + QString(100, QLatin1Char('r'));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);

    QProcess program;
    QProcessEnvironment offscreen = env;
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QVERIFY(BuiltProgram::start(program, {}, offscreen));
    QString err;
    QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromLocal8Bit(program.readAllStandardError()))
                                 .contains(QLatin1String("glimmerline: ")),
                             20000);
    QTest::qWait(1000);
    QCOMPARE(program.state(), QProcess::Running);
    err += QString::fromLocal8Bit(program.readAllStandardError());
    // Qt's offscreen platform has lines of its own to say.
    const QStringList ours = err.split(QLatin1Char('\n')).filter(QRegularExpression("^glimmerline: "));
    QCOMPARE(ours.size(), 1);
    QVERIFY2(ours.first().startsWith(QStringLiteral("glimmerline: cannot make the socket %1/").arg(folder)) &&
                 ours.first().contains(QLatin1String("(the path is too long for a socket); ")) &&
                 ours.first().contains(reach),
             qPrintable(ours.first()));

    const Result r = BuiltProgram::run({QStringLiteral("--pause")}, env);
    QCOMPARE(r.status, sessionBus ? 0 : 1);
    if (!sessionBus)
        QVERIFY2(r.err.contains(QLatin1String("too long for a socket")), qPrintable(r.err));
    program.terminate();
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
