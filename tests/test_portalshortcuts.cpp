// The pause offered as a global shortcut of the desktop portal, against a fake portal on a private
// bus: the session and the binding, a press that pauses as "--toggle-pause" does, and a missing or
// refusing portal that leaves the program as it was.
#include "app/App.h"
#include "desktop/PortalShortcuts.h"
#include "flash/FlashScheduler.h"
#include "support/ProgramFixture.h"
#include "support/TestEnv.h"
#include "ui/ControlPanel.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The portal's object path. Session and request paths are built beneath it.
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// Each field steers one branch of FakePortal, or decides in offersThePause whether the fake is
// registered at all.
struct PortalBehaviour {
    bool present = true;
    uint version = 1;          // 0: the portal lacks the interface
    bool refuseCreate = false; // an error reply to CreateSession
    // These response codes are sent in the Request's Response signal. Zero is success, and the
    // rows use 1 for a cancelled binding and 2 for a session that is not granted.
    uint createResponse = 0;
    uint bindResponse = 0;
    // A portal from before the named requests: its own request paths, the answer after the reply.
    bool ownRequestPaths = false;
};

// org.freedesktop.portal.Desktop with GlobalShortcuts, recording what it was asked. Unless told
// otherwise it answers a request before it replies to the call, as a fast portal may.
class FakePortal : public QDBusVirtualObject {
public:
    // The portal's connection is copied here and used for every reply and signal the fake sends.
    explicit FakePortal(const QDBusConnection& bus) : m_bus(bus) {}

    PortalBehaviour behaviour;
    QVariantMap createOptions;
    QString session;      // the session it handed out
    QString boundSession; // the session BindShortcuts named
    // The D-Bus signature of the shortcut list as received. offersThePause expects a(sa{sv}).
    QString bindSignature;
    // Each pair is a shortcut id and its properties, as sent in the last BindShortcuts call.
    QList<QPair<QString, QVariantMap>> bound;
    // The object paths on which Close was called. Only the session path is expected here.
    QStringList closed;

    // The signal goes to no particular destination, so the program's connection receives it and
    // must filter it itself by session path and id.
    void activate(const QString& sessionPath, const QString& id)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPortalPath, kShortcuts, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(sessionPath)) << id << quint64(1234) << QVariantMap();
        m_bus.send(signal);
    }

    // An empty introspection: callers get hand-built replies and cannot discover the interface.
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& call, const QDBusConnection&) override
    {
        // A unique bus name such as ":1.42" becomes "1_42", the form the portal's request and
        // session paths use for the caller.
        const QString sender = call.service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QVariantList args = call.arguments();
        // This is the properties Get call. The first argument names the interface, and only
        // GlobalShortcuts yields a version.
        if (call.member() == QLatin1String("Get")) {
            if (behaviour.version > 0 && args.value(0).toString() == kShortcuts)
                m_bus.send(call.createReply(QVariant::fromValue(QDBusVariant(behaviour.version))));
            else
                m_bus.send(
                    call.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such interface")));
        } else if (call.member() == QLatin1String("CreateSession")) {
            // CreateSession takes its options map as the first argument. It is recorded even when
            // the call is refused.
            createOptions = qdbus_cast<QVariantMap>(args.value(0));
            // The call is refused with an error reply, so no session or Request signal is ever
            // produced.
            if (behaviour.refuseCreate) {
                m_bus.send(call.createErrorReply(QDBusError::AccessDenied, QStringLiteral("Not for you")));
                return true;
            }
            // The session path is built from the sender and the caller's own session_handle_token,
            // so a client can know it before the reply arrives.
            session = kPortalPath + QStringLiteral("/session/") + sender + QLatin1Char('/') +
                      createOptions.value(QStringLiteral("session_handle_token")).toString();
            answer(call, sender, createOptions, behaviour.createResponse,
                   {{QStringLiteral("session_handle"), session}});
        } else if (call.member() == QLatin1String("BindShortcuts")) {
            boundSession = args.value(0).value<QDBusObjectPath>().path();
            // The list of structs arrives as an undecoded QDBusArgument and is walked by hand: an
            // array of (id, properties) structures.
            const QDBusArgument list = args.value(1).value<QDBusArgument>();
            bindSignature = list.currentSignature();
            // The list is cleared so a second binding records only its own shortcuts.
            bound.clear();
            list.beginArray();
            while (!list.atEnd()) {
                QString id;
                QVariantMap properties;
                list.beginStructure();
                list >> id >> properties;
                list.endStructure();
                bound.append({id, properties});
            }
            list.endArray();
            // The options map is the fourth argument, and its handle_token names the request path.
            answer(call, sender, qdbus_cast<QVariantMap>(args.value(3)), behaviour.bindResponse, {});
        } else if (call.member() == QLatin1String("Close")) {
            // Close is sent to the session's object path. Because the fake is registered with
            // SubPath, such paths reach this handler too.
            closed << call.path();
            m_bus.send(call.createReply());
        } else {
            // Returning false marks the member as not handled by the fake.
            return false;
        }
        return true;
    }

private:
    // Emits the Request's Response signal and the method reply, in an order chosen by
    // ownRequestPaths.
    void answer(const QDBusMessage& call, const QString& sender, const QVariantMap& options, uint response,
                const QVariantMap& results)
    {
        // This is the request path a client can predict from its sender name and handle_token, and
        // subscribe to before it makes the call.
        QString request = kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') +
                          options.value(QStringLiteral("handle_token")).toString();
        if (behaviour.ownRequestPaths)
            request = kPortalPath + QStringLiteral("/request/old/") + QString::number(++m_requests);
        QDBusMessage signal = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << response << results;
        const QDBusMessage reply = call.createReply(QVariant::fromValue(QDBusObjectPath(request)));
        // With numbered paths the client learns the path only from the reply, so the answer comes
        // 200 ms after it. Otherwise the answer goes first and reaches only a client that is
        // already listening on the predicted path.
        if (behaviour.ownRequestPaths) {
            m_bus.send(reply);
            QTimer::singleShot(200, [bus = m_bus, signal]() mutable { bus.send(signal); });
        } else {
            m_bus.send(signal);
            m_bus.send(reply);
        }
    }

    QDBusConnection m_bus;
    int m_requests = 0;
};

// Bound, Unavailable and Failed are final states. Any other state means the setup is still
// running, so QTRY_VERIFY keeps waiting.
bool settled(PortalShortcuts* shortcuts)
{
    const PortalShortcuts::State s = shortcuts->state();
    return s == PortalShortcuts::State::Bound || s == PortalShortcuts::State::Unavailable ||
           s == PortalShortcuts::State::Failed;
}

} // namespace

// Registering PortalBehaviour as a metatype lets it serve as a QTest data column.
Q_DECLARE_METATYPE(PortalBehaviour)

class TestPortalShortcuts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void offersThePause_data();
    void offersThePause();
    void activationOfOthersIgnored();

private:
    TestHome m_home;
    ProgramFixture m_program;
    // The temporary directory holds bus.conf and lives as long as the test case, and so as long as
    // the bus daemon.
    QTemporaryDir m_busDir;
    QProcess m_busDaemon;
    QString m_address;
    // A counter that gives each case's connections new names. connectToBus with a name already in
    // use would hand back the old connection.
    int m_connections = 0;
    std::unique_ptr<QDBusConnection> m_client;
    std::unique_ptr<QDBusConnection> m_portalBus;
    std::unique_ptr<FakePortal> m_portal;
};

// A bus of our own that starts no service by itself, so no real portal answers in the fake's place.
void TestPortalShortcuts::initTestCase()
{
    // The configuration allows every send and every name, and has no service directory, so nothing
    // is started when a name has no owner.
    const QString config = m_busDir.filePath(QStringLiteral("bus.conf"));
    writeFile(config,
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>\n"
              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    // --print-address=1 writes the bus address to standard output. The first line read back is the
    // address, which is waited for up to 10 seconds.
    m_busDaemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                      QStringLiteral("--nofork"), "--print-address=1"});
    QVERIFY(m_busDaemon.waitForReadyRead(10000));
    m_address = QString::fromUtf8(m_busDaemon.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
}

void TestPortalShortcuts::cleanupTestCase()
{
    m_busDaemon.kill();
    m_busDaemon.waitForFinished();
}

// Fresh connections each case: the program's and the portal's.
void TestPortalShortcuts::init()
{
    const QString n = QString::number(++m_connections);
    m_client = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(m_address, QStringLiteral("client") + n));
    m_portalBus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(m_address, QStringLiteral("portal") + n));
    QVERIFY(m_client->isConnected());
    QVERIFY(m_portalBus->isConnected());
    // A fresh fake per case, so its records start empty.
    m_portal = std::make_unique<FakePortal>(*m_portalBus);
    m_program.setup();
}

void TestPortalShortcuts::cleanup()
{
    m_program.teardown();
    // The service name and object tree are released on the portal's connection before both
    // connections are dropped.
    m_portalBus->unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    m_portalBus->unregisterObject(kPortalPath, QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(m_client->name());
    QDBusConnection::disconnectFromBus(m_portalBus->name());
}

void TestPortalShortcuts::offersThePause_data()
{
    QTest::addColumn<PortalBehaviour>("behaviour");
    QTest::addColumn<PortalShortcuts::State>("expected");
    using S = PortalShortcuts::State;
    PortalBehaviour b;
    QTest::newRow("bound") << b << S::Bound;
    // This row keeps the default behaviour and changes only the request paths. The rows that
    // follow reset b first.
    b.ownRequestPaths = true;
    QTest::newRow("bound through a portal's own request paths") << b << S::Bound;
    b = {};
    b.present = false;
    QTest::newRow("no portal") << b << S::Unavailable;
    b = {};
    b.version = 0;
    QTest::newRow("portal without global shortcuts") << b << S::Unavailable;
    b = {};
    b.refuseCreate = true;
    QTest::newRow("session refused with an error") << b << S::Failed;
    b = {};
    b.createResponse = 2;
    QTest::newRow("session not granted") << b << S::Failed;
    b = {};
    b.bindResponse = 1;
    QTest::newRow("user cancels the binding") << b << S::Failed;
}

void TestPortalShortcuts::offersThePause()
{
    QFETCH(PortalBehaviour, behaviour);
    QFETCH(PortalShortcuts::State, expected);
    m_portal->behaviour = behaviour;
    // In the "no portal" row nothing owns the name, and the private bus starts nothing in its
    // place.
    if (behaviour.present) {
        QVERIFY(m_portalBus->registerVirtualObject(kPortalPath, m_portal.get(), QDBusConnection::SubPath));
        QVERIFY(m_portalBus->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
    ControlPanel* panel = m_program.start();
    QVERIFY(panel);
    PortalShortcuts* shortcuts = m_program.app->offerPortalShortcuts(*m_client);
    QVERIFY(shortcuts);
    // The final state is awaited first, because binding runs over several asynchronous round
    // trips.
    QTRY_VERIFY(settled(shortcuts));
    QCOMPARE(shortcuts->state(), expected);
    // Binding alone must not pause: pausing happens only on a press.
    QVERIFY(!m_program.scheduler().isPaused());
    QVERIFY(panel->pausedLabel->isHidden());

    if (expected != PortalShortcuts::State::Bound) {
        // A session granted and then cancelled is closed again; the program runs on, untouched.
        if (behaviour.bindResponse != 0)
            QTRY_COMPARE(m_portal->closed, QStringList{m_portal->session});
        // Without a bound shortcut the command path still pauses.
        QVERIFY(m_program.app->handleCommand(QStringLiteral("toggle-pause")));
        QVERIFY(m_program.scheduler().isPaused());
        return;
    }

    // Both tokens must be set, since the fake builds the request path and the session path from
    // them.
    QVERIFY(!m_portal->createOptions.value(QStringLiteral("handle_token")).toString().isEmpty());
    QVERIFY(!m_portal->createOptions.value(QStringLiteral("session_handle_token")).toString().isEmpty());
    QCOMPARE(shortcuts->sessionHandle(), m_portal->session);
    QCOMPARE(m_portal->boundSession, m_portal->session);
    QCOMPARE(m_portal->bindSignature, QStringLiteral("a(sa{sv})"));
    QCOMPARE(m_portal->bound.size(), 1);
    QCOMPARE(m_portal->bound[0].first, QStringLiteral("toggle-pause"));
    QCOMPARE(m_portal->bound[0].second.value(QStringLiteral("description")).toString(),
             QStringLiteral("Pause or Resume Flashing"));
    QCOMPARE(m_portal->bound[0].second.value(QStringLiteral("preferred_trigger")).toString(),
             QStringLiteral("CTRL+ALT+LOGO+Shift_L"));

    // Each press toggles as "--toggle-pause" does: the flag and the red label.
    m_portal->activate(m_portal->session, QStringLiteral("toggle-pause"));
    QTRY_VERIFY(m_program.scheduler().isPaused());
    QVERIFY(!panel->pausedLabel->isHidden());
    m_portal->activate(m_portal->session, QStringLiteral("toggle-pause"));
    QTRY_VERIFY(!m_program.scheduler().isPaused());
    QVERIFY(panel->pausedLabel->isHidden());

    // The end of the program ends the session.
    m_program.app->shutdown();
    QTRY_COMPARE(m_portal->closed, QStringList{m_portal->session});
}

// Another session's shortcut, or an id that is not ours, reaches nothing. The last press, ours, comes
// after them on the same connection, so once it is seen the others were seen too.
void TestPortalShortcuts::activationOfOthersIgnored()
{
    QVERIFY(m_portalBus->registerVirtualObject(kPortalPath, m_portal.get(), QDBusConnection::SubPath));
    QVERIFY(m_portalBus->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    PortalShortcuts shortcuts(*m_client, {{QStringLiteral("a"), QStringLiteral("A"), QString()},
                                          {QStringLiteral("b"), QStringLiteral("B"), QString()}});
    QSignalSpy pressed(&shortcuts, &PortalShortcuts::activated);
    shortcuts.start();
    QTRY_COMPARE(shortcuts.state(), PortalShortcuts::State::Bound);
    QVERIFY(!m_portal->bound[0].second.contains(QStringLiteral("preferred_trigger")));

    // This session path is not the one the fake handed out, so the press is dropped even though
    // "a" is one of our ids.
    m_portal->activate(kPortalPath + QStringLiteral("/session/someone/else"), QStringLiteral("a"));
    // "c" comes from our session but is not one of our ids.
    m_portal->activate(m_portal->session, QStringLiteral("c"));
    m_portal->activate(m_portal->session, QStringLiteral("b"));
    QTRY_COMPARE(pressed.size(), 1);
    QCOMPARE(pressed[0][0].toString(), QStringLiteral("b"));
}

QTEST_MAIN(TestPortalShortcuts)
#include "test_portalshortcuts.moc"
