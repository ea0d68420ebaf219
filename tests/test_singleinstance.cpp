// One running program per session: a second start's command reaches the running one with the launch's
// activation token, over the session bus (a private bus here) and over the socket used without one,
// and over the socket when the bus stops reaching the running one. A command the running one does not
// know is refused; the socket stays reachable when its file goes, and no client holds it for long.
#include "desktop/ActivationToken.h"
#include "desktop/SingleInstance.h"
#include "support/TestEnv.h"

#include <QDBusConnection>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <thread>

// What the serving side was handed; it knows "activate" and "toggle-pause".
struct Received {
    QList<std::pair<QString, ActivationToken>> commands;
    SingleInstance::Handler handler()
    {
        return [this](const QString& command, const ActivationToken& token) {
            commands.append({command, token});
            return command == SingleInstance::kActivate || command == QLatin1String("toggle-pause");
        };
    }
};

// The first line of the answer to `line` from whoever serves `path`, connecting again while nobody
// answers; empty when none came within `timeoutMs`. The serving side runs on this thread's event loop.
static QByteArray ask(const QString& path, const QByteArray& line, int timeoutMs = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QLocalSocket client;
        client.connectToServer(path);
        if (client.state() != QLocalSocket::ConnectedState) {
            QTest::qWait(50);
            continue;
        }
        client.write(line);
        QElapsedTimer attempt;
        attempt.start();
        while (client.state() != QLocalSocket::UnconnectedState && !client.canReadLine() &&
               attempt.elapsed() < 500)
            QTest::qWait(10);
        if (client.canReadLine())
            return client.readLine();
        QTest::qWait(50);
    }
    return {};
}

static bool sticky(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_ISVTX);
}

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void tokenReachesTheRunningProgram_data();
    void tokenReachesTheRunningProgram();
    void lineWithoutEndIsDropped_data();
    void lineWithoutEndIsDropped();
    void busLostKeepsOneProgram_data();
    void busLostKeepsOneProgram();
    void unknownCommandIsRefused_data();
    void unknownCommandIsRefused();
    void answers_data();
    void answers();
    void idleClientIsDropped_data();
    void idleClientIsDropped();
    void clientsAreBounded();
    void socketComesBack_data();
    void socketComesBack();

private:
    void startBus(QProcess& daemon, const QString& address);
    QString nextId() { return QStringLiteral("app.glimmerline.Test") + QString::number(++m_cases); }
    TestHome m_home;
    QTemporaryDir m_runtimeDir;
    QTemporaryDir m_busDir;
    QProcess m_busDaemon;
    QString m_address;
    int m_cases = 0;
};

// A bus of our own, and a runtime folder of our own for the socket.
void TestSingleInstance::initTestCase()
{
    qputenv("XDG_RUNTIME_DIR", m_runtimeDir.path().toUtf8());
    writeFile(m_busDir.filePath(QStringLiteral("bus.conf")),
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>\n"
              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    startBus(m_busDaemon, {});
    m_address = QString::fromUtf8(m_busDaemon.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
}

// At `address` when one is given, else where the configuration says.
void TestSingleInstance::startBus(QProcess& daemon, const QString& address)
{
    QStringList arguments{QStringLiteral("--config-file=") + m_busDir.filePath(QStringLiteral("bus.conf")),
                          QStringLiteral("--nofork"), QStringLiteral("--print-address=1")};
    if (!address.isEmpty())
        arguments << QStringLiteral("--address=") + address;
    daemon.start(QStringLiteral("dbus-daemon"), arguments);
    QVERIFY(daemon.waitForReadyRead(10000));
}

void TestSingleInstance::cleanupTestCase()
{
    m_busDaemon.kill();
    m_busDaemon.waitForFinished();
}

void TestSingleInstance::tokenReachesTheRunningProgram_data()
{
    QTest::addColumn<bool>("overTheBus");
    QTest::addColumn<QByteArray>("activationToken");
    QTest::addColumn<QByteArray>("startupId");
    QTest::addColumn<QString>("command");
    for (const bool bus : {true, false}) {
        const QByteArray via = bus ? "bus: " : "socket: ";
        QTest::newRow(via + "both") << bus << QByteArray("wl-token 1") << QByteArray("host-1-2_TIME345")
                                    << SingleInstance::kActivate;
        QTest::newRow(via + "Wayland token only")
            << bus << QByteArray("wl-token") << QByteArray() << SingleInstance::kActivate;
        QTest::newRow(via + "startup id only")
            << bus << QByteArray() << QByteArray("host-1-2_TIME345") << SingleInstance::kActivate;
        QTest::newRow(via + "none") << bus << QByteArray() << QByteArray() << SingleInstance::kActivate;
        QTest::newRow(via + "with an action")
            << bus << QByteArray("wl-token") << QByteArray() << QStringLiteral("toggle-pause");
    }
    // A token that would split the socket's line is dropped, and the command still arrives.
    QTest::newRow("socket: token with a tab")
        << false << QByteArray("a\tb") << QByteArray("id") << SingleInstance::kActivate;
}

void TestSingleInstance::tokenReachesTheRunningProgram()
{
    QFETCH(bool, overTheBus);
    QFETCH(QByteArray, activationToken);
    QFETCH(QByteArray, startupId);
    QFETCH(QString, command);
    const QString n = QString::number(++m_cases);
    const QString id = QStringLiteral("app.glimmerline.Test") + n;
    const QDBusConnection noBus(QStringLiteral("none"));
    QDBusConnection serverBus = overTheBus ? QDBusConnection::connectToBus(m_address, "server" + n) : noBus;
    QDBusConnection clientBus = overTheBus ? QDBusConnection::connectToBus(m_address, "client" + n) : noBus;
    QCOMPARE(serverBus.isConnected(), overTheBus);

    qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    qputenv("DESKTOP_STARTUP_ID", startupId);
    if (activationToken.isEmpty())
        qunsetenv("XDG_ACTIVATION_TOKEN");
    if (startupId.isEmpty())
        qunsetenv("DESKTOP_STARTUP_ID");
    const ActivationToken launch = ActivationToken::fromEnvironment();
    ActivationToken::removeFromEnvironment();
    QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
    QVERIFY(!qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"));
    QCOMPARE(launch.isEmpty(), activationToken.isEmpty() && startupId.isEmpty());

    SingleInstance running(id, serverBus);
    QVERIFY(running.claim());
    Received received;
    running.setHandler(received.handler());
    SingleInstance second(id, clientBus);
    QVERIFY(!second.claim());

    // The sender blocks until the command is carried out: it runs beside the event loop that serves.
    SingleInstance::Sent sent = SingleInstance::Sent::Failed;
    QString error;
    std::thread sender([&] { sent = second.send(command, &error, launch); });
    QTRY_COMPARE(received.commands.size(), 1);
    sender.join();
    QCOMPARE(sent, SingleInstance::Sent::Delivered);
    QCOMPARE(received.commands.at(0).first, command);
    const ActivationToken token = received.commands.at(0).second;
    const bool broken = activationToken.contains('\t');
    QCOMPARE(token.activationToken, broken ? QString() : QString::fromUtf8(activationToken));
    QCOMPARE(token.startupId, QString::fromUtf8(startupId));

    if (overTheBus) {
        QDBusConnection::disconnectFromBus(serverBus.name());
        QDBusConnection::disconnectFromBus(clientBus.name());
    }
}

void TestSingleInstance::lineWithoutEndIsDropped_data()
{
    QTest::addColumn<int>("lineBytes"); // before the newline; 0: none ever comes
    QTest::addColumn<bool>("served");
    QTest::newRow("long token") << 3000 << true;
    QTest::newRow("no newline") << 0 << false;
}

// A local client that never ends its line costs the serving program no more than a few KB, and the
// next client is served as usual.
void TestSingleInstance::lineWithoutEndIsDropped()
{
    QFETCH(int, lineBytes);
    QFETCH(bool, served);
    SingleInstance running(nextId(), QDBusConnection(QStringLiteral("none")));
    QVERIFY(running.claim());
    Received received;
    running.setHandler(received.handler());

    QLocalSocket client;
    client.connectToServer(running.socketPath());
    QVERIFY(client.waitForConnected(1000));
    if (lineBytes > 0) {
        client.write("activate\t" + QByteArray(lineBytes, 't') + "\t\n");
    } else {
        // As fast as the server takes it, for as long as it does.
        auto flood = [&client] {
            if (client.bytesToWrite() < 64 * 1024)
                client.write(QByteArray(64 * 1024, 'a'));
        };
        connect(&client, &QLocalSocket::bytesWritten, &client, flood);
        flood();
    }
    if (served) {
        QTRY_VERIFY(client.canReadLine());
        QCOMPARE(client.readLine(), QByteArray("ok\n"));
    } else {
        QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
    }

    QLocalSocket next;
    next.connectToServer(running.socketPath());
    QVERIFY(next.waitForConnected(1000));
    next.write("activate\n");
    QTRY_VERIFY(next.canReadLine());
    QCOMPARE(received.commands.size(), served ? 2 : 1);
    QCOMPARE(received.commands.last().first, SingleInstance::kActivate);
}

void TestSingleInstance::busLostKeepsOneProgram_data()
{
    QTest::addColumn<QString>("loss");
    QTest::newRow("bus gone") << QStringLiteral("gone");
    QTest::newRow("bus back at the same address") << QStringLiteral("back");
    QTest::newRow("name dropped, then held by a stranger") << QStringLiteral("stranger");
}

// The running program's bus stops reaching it (the bus dies; it comes back without the program's name;
// the name ends with someone else): a second start still finds it, and its command and token still
// arrive, over the socket.
void TestSingleInstance::busLostKeepsOneProgram()
{
    QFETCH(QString, loss);
    const QString n = QString::number(++m_cases);
    const QString id = QStringLiteral("app.glimmerline.Test") + n;
    const QString address = QStringLiteral("unix:path=") + m_busDir.filePath(QStringLiteral("lost-bus") + n);
    QProcess daemon;
    startBus(daemon, address);
    QDBusConnection serverBus = QDBusConnection::connectToBus(address, "server" + n);
    SingleInstance running(id, serverBus);
    QVERIFY(running.claim());
    Received received;
    running.setHandler(received.handler());

    QDBusConnection stranger = QDBusConnection::connectToBus(address, "stranger" + n);
    if (loss == QLatin1String("stranger")) {
        QVERIFY(serverBus.unregisterService(id));
        QVERIFY(stranger.registerService(id));
    } else {
        daemon.kill();
        daemon.waitForFinished();
        QTRY_VERIFY(!serverBus.isConnected());
        if (loss == QLatin1String("back"))
            startBus(daemon, address);
    }
    QDBusConnection clientBus = QDBusConnection::connectToBus(address, "client" + n);
    QCOMPARE(clientBus.isConnected(), loss != QLatin1String("gone"));

    SingleInstance second(id, clientBus);
    QVERIFY(!second.claim());
    const ActivationToken launch{QStringLiteral("wl-token"), QStringLiteral("host-1-2_TIME345")};
    SingleInstance::Sent sent = SingleInstance::Sent::Failed;
    QString error;
    std::thread sender([&] { sent = second.send(QStringLiteral("toggle-pause"), &error, launch); });
    QTRY_COMPARE(received.commands.size(), 1);
    sender.join();
    QCOMPARE(sent, SingleInstance::Sent::Delivered);
    QCOMPARE(received.commands.at(0).first, QStringLiteral("toggle-pause"));
    QCOMPARE(received.commands.at(0).second, launch);

    for (const QString& name : {serverBus.name(), clientBus.name(), stranger.name()})
        QDBusConnection::disconnectFromBus(name);
    daemon.kill();
    daemon.waitForFinished();
}

void TestSingleInstance::unknownCommandIsRefused_data()
{
    QTest::addColumn<bool>("overTheBus");
    QTest::newRow("bus") << true;
    QTest::newRow("socket") << false;
}

// A command from a newer program than the one that runs: the sender hears that it was not carried out.
void TestSingleInstance::unknownCommandIsRefused()
{
    QFETCH(bool, overTheBus);
    const QString n = QString::number(m_cases + 1);
    const QString id = nextId();
    const QDBusConnection noBus(QStringLiteral("none"));
    QDBusConnection serverBus = overTheBus ? QDBusConnection::connectToBus(m_address, "server" + n) : noBus;
    QDBusConnection clientBus = overTheBus ? QDBusConnection::connectToBus(m_address, "client" + n) : noBus;
    SingleInstance running(id, serverBus);
    QVERIFY(running.claim());
    Received received;
    running.setHandler(received.handler());
    SingleInstance second(id, clientBus);
    QVERIFY(!second.claim());

    SingleInstance::Sent sent = SingleInstance::Sent::Failed;
    std::thread sender([&] { sent = second.send(QStringLiteral("flash-now")); });
    QTRY_COMPARE(received.commands.size(), 1);
    sender.join();
    QCOMPARE(sent, SingleInstance::Sent::Refused);
    QCOMPARE(received.commands.at(0).first, QStringLiteral("flash-now"));
    if (overTheBus) {
        QDBusConnection::disconnectFromBus(serverBus.name());
        QDBusConnection::disconnectFromBus(clientBus.name());
    }
}

void TestSingleInstance::answers_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QByteArray>("answers");
    const QByteArray ok = "ok\n";
    const QByteArray unknown = "error unknown command\n";
    QTest::newRow("known") << QByteArray("activate\n") << ok;
    QTest::newRow("known, with a token") << QByteArray("toggle-pause\twl-token\thost-1\n") << ok;
    QTest::newRow("unknown") << QByteArray("flash-now\n") << unknown;
    static const char garbage[] = "\x01\xff\xfe\x00 zz\t\t\t\r\n";
    QTest::newRow("garbage") << QByteArray(garbage, sizeof garbage - 1) << unknown;
    QTest::newRow("empty line") << QByteArray("\n") << unknown;
    QTest::newRow("unknown, then known") << QByteArray("bogus\nactivate\n") << unknown + ok;
}

// One answer a line, "ok" only for a command the serving side knows.
void TestSingleInstance::answers()
{
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, answers);
    SingleInstance running(nextId(), QDBusConnection(QStringLiteral("none")));
    QVERIFY(running.claim());
    Received received;
    running.setHandler(received.handler());

    QLocalSocket client;
    client.connectToServer(running.socketPath());
    QVERIFY(client.waitForConnected(1000));
    client.write(lines);
    QByteArray heard;
    QTRY_VERIFY((heard += client.readAll()).count('\n') >= answers.count('\n'));
    QCOMPARE(heard, answers);
}

void TestSingleInstance::idleClientIsDropped_data()
{
    QTest::addColumn<QByteArray>("sent"); // before falling silent
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("half a line") << QByteArray("toggle-pa");
    QTest::newRow("a command, answered") << QByteArray("activate\n");
}

// A client that connects and says nothing more does not hold its place for ever.
void TestSingleInstance::idleClientIsDropped()
{
    QFETCH(QByteArray, sent);
    SingleInstance running(nextId(), QDBusConnection(QStringLiteral("none")));
    QVERIFY(running.claim());
    Received received;
    running.setHandler(received.handler());

    QLocalSocket client;
    client.connectToServer(running.socketPath());
    QVERIFY(client.waitForConnected(1000));
    client.write(sent);
    QTest::qWait(SingleInstance::kIdleMs / 2);
    QCOMPARE(client.state(), QLocalSocket::ConnectedState);
    QCOMPARE(client.readAll(), QByteArray(sent.endsWith('\n') ? "ok\n" : ""));
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, SingleInstance::kIdleMs + 2000);
}

// Clients beyond the bound are closed at once; the ones served keep their place, and a place that comes
// free serves the next.
void TestSingleInstance::clientsAreBounded()
{
    SingleInstance running(nextId(), QDBusConnection(QStringLiteral("none")));
    QVERIFY(running.claim());
    Received received;
    running.setHandler(received.handler());

    std::vector<std::unique_ptr<QLocalSocket>> clients;
    for (int i = 0; i < SingleInstance::kMaxClients; ++i) {
        clients.push_back(std::make_unique<QLocalSocket>());
        clients.back()->connectToServer(running.socketPath());
        clients.back()->write("activate\n");
    }
    for (const auto& client : clients)
        QTRY_VERIFY(client->canReadLine());
    QLocalSocket extra;
    extra.connectToServer(running.socketPath());
    QTRY_COMPARE_WITH_TIMEOUT(extra.state(), QLocalSocket::UnconnectedState, 1000);
    for (const auto& client : clients)
        QCOMPARE(client->state(), QLocalSocket::ConnectedState);

    clients.front()->disconnectFromServer();
    QCOMPARE(ask(running.socketPath(), "activate\n"), QByteArray("ok\n"));
}

void TestSingleInstance::socketComesBack_data()
{
    QTest::addColumn<QString>("loss");
    QTest::newRow("removed") << QStringLiteral("removed");
    QTest::newRow("replaced by a file") << QStringLiteral("file");
    QTest::newRow("replaced by a stranger's socket") << QStringLiteral("stranger");
}

// A socket file lost all the same comes back at once; it and the lock carry the sticky bit that keeps
// the runtime folder's clean-up away.
void TestSingleInstance::socketComesBack()
{
    QFETCH(QString, loss);
    SingleInstance running(nextId(), QDBusConnection(QStringLiteral("none")));
    QVERIFY(running.claim());
    QCOMPARE(running.socketProblem(), QString());
    Received received;
    running.setHandler(received.handler());
    const QString path = running.socketPath();

    QVERIFY(QFile::remove(path));
    QLocalServer stranger;
    if (loss == QLatin1String("file"))
        writeFile(path, "not a socket");
    else if (loss == QLatin1String("stranger"))
        QVERIFY(stranger.listen(path));
    QCOMPARE(ask(path, "activate\n"), QByteArray("ok\n"));
    QCOMPARE(received.commands.size(), 1);
    QVERIFY(sticky(path));
    QVERIFY(sticky(path + QStringLiteral(".lock")));
}

QTEST_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
