// The screen lock watcher against services of the test's own on a private bus: logind's LockedHint
// of our session (named by its id, or logind's "auto" session), the screen savers together, a
// service that goes away, and a bus without any of them, where nothing changes and nothing is said.
#include "desktop/ScreenLock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QtTest>

namespace {

// The well-known bus name the fake logind takes on the service connection, and the one cleanup
// gives up again after each case.
const QString kLogin = QStringLiteral("org.freedesktop.login1");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Session objects live at this prefix plus the leaf loginSessionPath is expected to build, so the
// session with id "2" is at ".../_32", as the loginSessionPath rows show.
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/");

// A login session object: Get of its Id and LockedHint, and PropertiesChanged as logind sends it.
class FakeLoginSession : public QDBusVirtualObject {
public:
    // The bus is kept so signals can be sent from it later; the path is the object path those
    // signals carry; the id is what a Get of "Id" answers.
    FakeLoginSession(QDBusConnection bus, QString path, QString id)
        : m_bus(std::move(bus)), m_path(std::move(path)), m_id(std::move(id))
    {
    }
    // The value a Get of LockedHint answers; a case may set it before the watcher first asks, as
    // lockedHint does for a session that is locked at start.
    bool lockedHint = false;

    // Stores the value and sends it in the signal's map of changed values, so the watcher can take
    // it from the signal without asking.
    void changeLockedHint(bool locked)
    {
        lockedHint = locked;
        propertiesChanged({{QStringLiteral("LockedHint"), locked}}, {});
    }
    // Only says that LockedHint changed; the watcher has to ask.
    void invalidateLockedHint(bool locked)
    {
        lockedHint = locked;
        // An empty changed map and the name in the invalidated list; the value is stored first so
        // the Get the watcher then sends answers the new state.
        propertiesChanged({}, {QStringLiteral("LockedHint")});
    }
    // Sends PropertiesChanged from this object's path with three arguments: the Session interface
    // name, the changed map and the invalidated names.
    void propertiesChanged(const QVariantMap& changed, const QStringList& invalidated)
    {
        m_bus.send(QDBusMessage::createSignal(m_path, kProperties, QStringLiteral("PropertiesChanged"))
                   << kSession << changed << invalidated);
    }

    QString introspect(const QString&) const override { return {}; }
    // Answers only Properties.Get for the Session interface; returning false for anything else
    // leaves the message to the connection's default handling.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != kProperties || message.member() != QLatin1String("Get") ||
            message.arguments().value(0).toString() != kSession)
            return false;
        const QString name = message.arguments().value(1).toString();
        // Only Id and LockedHint are known; any other name gives an invalid QVariant, which gets
        // an InvalidArgs error reply naming the property.
        const QVariant value = name == QLatin1String("Id")           ? QVariant(m_id)
                               : name == QLatin1String("LockedHint") ? QVariant(lockedHint)
                                                                     : QVariant();
        // The value goes back wrapped in a D-Bus variant, as Properties.Get replies are; for
        // example, Get("…Session", "LockedHint") while locked answers variant true.
        connection.send(value.isValid() ? message.createReply(QVariant::fromValue(QDBusVariant(value)))
                                        : message.createErrorReply(QDBusError::InvalidArgs, name));
        return true;
    }

private:
    QDBusConnection m_bus;
    QString m_path;
    QString m_id;
};

// GetActive and ActiveChanged of a screen saver.
class FakeScreenSaver : public QDBusVirtualObject {
public:
    // The interface name is both the name GetActive must be called on and the interface of the
    // ActiveChanged signal; the path is where that signal comes from.
    FakeScreenSaver(QDBusConnection bus, QString interface, QString path)
        : m_bus(std::move(bus)), m_interface(std::move(interface)), m_path(std::move(path))
    {
    }
    // What GetActive answers; serviceGoneWhileLocked sets it directly so that the watcher can
    // learn it only by asking.
    bool active = false;
    // Stores the new state and announces it with ActiveChanged carrying the same bool.
    void setActive(bool on)
    {
        active = on;
        m_bus.send(QDBusMessage::createSignal(m_path, m_interface, QStringLiteral("ActiveChanged")) << on);
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Any other call, such as a Get of a property or another interface, is left unhandled.
        if (message.interface() != m_interface || message.member() != QLatin1String("GetActive"))
            return false;
        // The reply carries a plain bool, not a variant.
        connection.send(message.createReply(active));
        return true;
    }

private:
    QDBusConnection m_bus;
    QString m_interface;
    QString m_path;
};

} // namespace

// One dbus-daemon for the whole run, and for each case two new connections to it: the watcher's
// and the one the fake services register on, so the watcher sees the services as other peers.
class TestScreenLock : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void loginSessionPath_data();
    void loginSessionPath();
    void lockedHint_data();
    void lockedHint();
    void screenSaversTogether();
    void serviceGoneWhileLocked();
    void nothingThere();

private:
    // The private bus daemon; initTestCase starts it and reads its address, and cleanupTestCase
    // kills it.
    QProcess m_busDaemon;
    QString m_address;
    // Built with an empty name and not connected; init replaces both connections before each case.
    QDBusConnection m_watcherBus{QString()};
    QDBusConnection m_serviceBus{QString()};
    // Counts cases so that every case connects under new names, e.g. "watcher3" and "service3" in
    // the third.
    int m_round = 0;
};

void TestScreenLock::initTestCase()
{
    // --print-address=1 makes the daemon write its address to standard output, and --nofork keeps
    // it as this child process, so killing it at the end stops the bus.
    m_busDaemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), "--print-address=1"});
    // Up to 10 s for the first line of output, which is the address; trimmed to drop the line end.
    QVERIFY(m_busDaemon.waitForReadyRead(10000));
    m_address = QString::fromUtf8(m_busDaemon.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
}

void TestScreenLock::cleanupTestCase()
{
    // Killed and waited for, so no daemon outlives the run.
    m_busDaemon.kill();
    m_busDaemon.waitForFinished();
}

// Fresh connections for each case: nothing registered by one case is left for the next.
void TestScreenLock::init()
{
    const QString n = QString::number(++m_round);
    m_watcherBus = QDBusConnection::connectToBus(m_address, QStringLiteral("watcher") + n);
    m_serviceBus = QDBusConnection::connectToBus(m_address, QStringLiteral("service") + n);
    QVERIFY(m_watcherBus.isConnected() && m_serviceBus.isConnected());
}

void TestScreenLock::cleanup()
{
    // Gives up every name a case may have taken, whether or not that case took it, before the
    // connections close.
    for (const QString& name :
         {kLogin, QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver")})
        m_serviceBus.unregisterService(name);
    // Both connections are closed by name; the fake objects were locals of the case and are
    // already gone.
    QDBusConnection::disconnectFromBus(m_watcherBus.name());
    QDBusConnection::disconnectFromBus(m_serviceBus.name());
}

void TestScreenLock::loginSessionPath_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("leaf");
    // Only a leading digit is escaped: '1' is byte 0x31, so "12" gives "_31" followed by "2"; in
    // "a-b.c" the '-' and '.' become "_2d" and "_2e"; an empty id gives "_".
    QTest::newRow("digits: the first escaped") << "12"
                                               << "_312";
    QTest::newRow("a letter first") << "c5"
                                    << "c5";
    QTest::newRow("other characters") << "a-b.c"
                                      << "a_2db_2ec";
    QTest::newRow("empty") << ""
                           << "_";
}

void TestScreenLock::loginSessionPath()
{
    QFETCH(QString, id);
    QFETCH(QString, leaf);
    QCOMPARE(ScreenLock::loginSessionPath(id), kSessionPath + leaf);
}

void TestScreenLock::lockedHint_data()
{
    QTest::addColumn<QString>("sessionId"); // empty: logind's "auto" session says which
    QTest::addColumn<bool>("lockedAtStart");
    // The session named directly by the id "2", or found through the "auto" session when the id is
    // empty, each unlocked and locked at start.
    QTest::newRow("XDG_SESSION_ID") << "2" << false;
    QTest::newRow("XDG_SESSION_ID, locked at start") << "2" << true;
    QTest::newRow("auto session") << "" << false;
    QTest::newRow("auto session, locked at start") << "" << true;
}

void TestScreenLock::lockedHint()
{
    QFETCH(QString, sessionId);
    QFETCH(bool, lockedAtStart);
    // The object at the path for id "2"; every change the case expects the watcher to see comes
    // from here.
    FakeLoginSession session(m_serviceBus, kSessionPath + QStringLiteral("_32"), QStringLiteral("2"));
    session.lockedHint = lockedAtStart;
    // Also answers Id "2"; in the auto rows the watcher still has to follow session's changes, so
    // it must end up at the "_32" path.
    FakeLoginSession autoSession(m_serviceBus, kSessionPath + QStringLiteral("auto"), QStringLiteral("2"));
    // Another user's session locking says nothing about ours.
    FakeLoginSession other(m_serviceBus, kSessionPath + QStringLiteral("_37"), QStringLiteral("7"));
    // Objects are registered before the name is taken, so the watcher's first calls find them.
    QVERIFY(m_serviceBus.registerVirtualObject(kSessionPath + QStringLiteral("_32"), &session));
    QVERIFY(m_serviceBus.registerVirtualObject(kSessionPath + QStringLiteral("auto"), &autoSession));
    QVERIFY(m_serviceBus.registerVirtualObject(kSessionPath + QStringLiteral("_37"), &other));
    QVERIFY(m_serviceBus.registerService(kLogin));

    ScreenLock lock;
    QSignalSpy changes(&lock, &ScreenLock::lockedChanged);
    lock.watchLogin(m_watcherBus, sessionId);
    // Locked at start, the watcher can only learn it by asking; the first change to false then
    // brings both cases to the same unlocked state.
    if (lockedAtStart) {
        QTRY_VERIFY(lock.isLocked());
        session.changeLockedHint(false);
    }
    QTRY_VERIFY(!lock.isLocked());

    other.changeLockedHint(true);
    // A change that must not arrive cannot be waited for, so a fixed wait gives it time to show.
    QTest::qWait(200);
    QVERIFY(!lock.isLocked());

    session.changeLockedHint(true);
    QTRY_VERIFY(lock.isLocked());
    // Only the name is invalidated, so the lock can follow only by asking for the value again.
    session.invalidateLockedHint(false);
    QTRY_VERIFY(!lock.isLocked());
    // A PropertiesChanged carrying only another property must leave the lock as it is.
    session.propertiesChanged({{QStringLiteral("Active"), true}}, {}); // not ours to read
    session.invalidateLockedHint(true);
    QTRY_VERIFY(lock.isLocked());
    // Unlocked at start: locked, unlocked, locked again, 3 signals; locked at start adds the first
    // lock and its release, 5.
    QCOMPARE(changes.size(), lockedAtStart ? 5 : 3);
}

// Locked while any one saver says so, with one signal for each change of the whole.
void TestScreenLock::screenSaversTogether()
{
    FakeScreenSaver freedesktop(m_serviceBus, QStringLiteral("org.freedesktop.ScreenSaver"),
                                QStringLiteral("/org/freedesktop/ScreenSaver"));
    FakeScreenSaver gnome(m_serviceBus, QStringLiteral("org.gnome.ScreenSaver"),
                          QStringLiteral("/org/gnome/ScreenSaver"));
    QDBusConnection gnomeBus = QDBusConnection::connectToBus(m_address, QStringLiteral("gnome"));
    QVERIFY(m_serviceBus.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &freedesktop));
    QVERIFY(m_serviceBus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    QVERIFY(m_serviceBus.registerVirtualObject(QStringLiteral("/org/gnome/ScreenSaver"), &gnome));
    QVERIFY(m_serviceBus.registerService(QStringLiteral("org.gnome.ScreenSaver")));

    ScreenLock lock;
    QSignalSpy changes(&lock, &ScreenLock::lockedChanged);
    lock.watchScreenSavers(m_watcherBus);
    // Time for the answers to both first GetActive calls, which are both false.
    QTest::qWait(200);
    QVERIFY(!lock.isLocked());
    freedesktop.setActive(true);
    QTRY_VERIFY(lock.isLocked());
    // gnome locks before freedesktop unlocks, so the whole never stops being locked and no signal
    // should come.
    gnome.setActive(true);
    freedesktop.setActive(false);
    QTest::qWait(200);
    QVERIFY(lock.isLocked());
    gnome.setActive(false);
    QTRY_VERIFY(!lock.isLocked());
    // One for the first saver locking and one for the last one unlocking.
    QCOMPARE(changes.size(), 2);
    QDBusConnection::disconnectFromBus(QStringLiteral("gnome"));
}

// A locker that ends (crashes, or is replaced) takes its lock with it; one that comes later is asked.
void TestScreenLock::serviceGoneWhileLocked()
{
    FakeScreenSaver gnome(m_serviceBus, QStringLiteral("org.gnome.ScreenSaver"),
                          QStringLiteral("/org/gnome/ScreenSaver"));
    // Only the object is registered yet; the watcher is started while no one owns the name.
    QVERIFY(m_serviceBus.registerVirtualObject(QStringLiteral("/org/gnome/ScreenSaver"), &gnome));
    ScreenLock lock;
    lock.watchScreenSavers(m_watcherBus);
    // Set without a signal, so the lock is seen only if the watcher asks once the name appears.
    gnome.active = true;
    QVERIFY(m_serviceBus.registerService(QStringLiteral("org.gnome.ScreenSaver")));
    QTRY_VERIFY(lock.isLocked());
    // Giving up the name while locked must unlock the watcher.
    QVERIFY(m_serviceBus.unregisterService(QStringLiteral("org.gnome.ScreenSaver")));
    QTRY_VERIFY(!lock.isLocked());
}

void TestScreenLock::nothingThere()
{
    // The pattern "." matches any text, so any warning printed during this case fails it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    ScreenLock lock;
    QSignalSpy changes(&lock, &ScreenLock::lockedChanged);
    lock.watchScreenSavers(m_watcherBus);
    // An empty session id on a bus with no logind: the "auto" session cannot be asked.
    lock.watchLogin(m_watcherBus, QString());
    // A connection that was never opened, for logind and then for the screen savers.
    lock.watchLogin(QDBusConnection(QStringLiteral("never connected")), QStringLiteral("2"));
    lock.watchScreenSavers(QDBusConnection(QStringLiteral("never connected")));
    // Time for any answer or error to arrive; none may change the lock or send a signal.
    QTest::qWait(300);
    QVERIFY(!lock.isLocked());
    QVERIFY(changes.isEmpty());
}

QTEST_GUILESS_MAIN(TestScreenLock)
#include "test_screenlock.moc"
