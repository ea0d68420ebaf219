// e2e: plain
// Nothing flashes while the screen is locked or blanked. The built program runs on a session bus of
// the test's own, where the test itself plays the desktop's screen saver (freedesktop's, as KDE, XFCE
// and the others offer it, and GNOME's); the X server's own saver is switched with xset. The flashes
// stop at the lock, come back at the unlock, and the user's own pause stays as it was.
#include "e2e/WatchedFlashes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>
#include <QtTest>
#include <atomic>

namespace {

// A screen saver service answering GetActive on its own thread, so that it answers even while the
// test waits on a tool; its ActiveChanged goes out from every path it serves.
class FakeScreenSaver : public QDBusVirtualObject {
public:
    FakeScreenSaver(QDBusConnection bus, QString service, QString interface, QStringList paths)
        : m_bus(std::move(bus)), m_service(std::move(service)), m_interface(std::move(interface)),
          m_paths(std::move(paths))
    {
    }

    bool registerOnBus(bool active)
    {
        m_active = active;
        for (const QString& path : m_paths)
            if (!m_bus.registerVirtualObject(path, this))
                return false;
        return m_bus.registerService(m_service);
    }
    void unregister()
    {
        m_bus.unregisterService(m_service);
        for (const QString& path : m_paths)
            m_bus.unregisterObject(path);
    }
    void setActive(bool active)
    {
        m_active = active;
        for (const QString& path : m_paths)
            m_bus.send(QDBusMessage::createSignal(path, m_interface, QStringLiteral("ActiveChanged"))
                       << active);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != m_interface || message.member() != QLatin1String("GetActive"))
            return false;
        connection.send(message.createReply(bool(m_active)));
        return true;
    }

private:
    QDBusConnection m_bus;
    QString m_service;
    QString m_interface;
    QStringList m_paths;
    std::atomic<bool> m_active{false};
};

const QString kFreedesktop = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kGnome = QStringLiteral("org.gnome.ScreenSaver");

} // namespace

class E2eScreenLock : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lockStopsFlashes_data();
    void lockStopsFlashes();
    void lockedAtStart();
    void userPauseKept_data();
    void userPauseKept();
    void serverScreenSaver_data();
    void serverScreenSaver();

private:
    // The bus, the service (not yet on the bus) and the probe; the program is started by each test.
    void startProgram();
    void makeSaver(const QString& service, const QStringList& paths);
    int flashesSoFar() { return flashesSeen(*m_probe); }
    bool waitForFlash(int seen, int timeoutMs) { return ::waitForFlash(*m_probe, seen, timeoutMs); }
    // No flash for `ms`, from a moment after now (a flash already up may still end).
    bool noFlashFor(int ms)
    {
        QTest::qWait(100);
        return !waitForFlash(flashesSoFar(), ms);
    }

    QTemporaryDir m_busDir;
    QProcess m_bus;
    QString m_address;
    QThread m_serviceThread;
    std::unique_ptr<FakeScreenSaver> m_saver;
    std::unique_ptr<ProgramUnderTest> m_program;
    std::unique_ptr<ScreenProbe> m_probe;
    QString m_panel;
};

void E2eScreenLock::init()
{
    m_address = QStringLiteral("unix:path=") + m_busDir.filePath(QStringLiteral("bus"));
    m_bus.start(QStringLiteral("dbus-daemon"),
                {"--session", "--nofork", "--print-address=1", QStringLiteral("--address=") + m_address});
    QVERIFY(m_bus.waitForReadyRead(10000));
    m_serviceThread.start();
    m_program = std::make_unique<ProgramUnderTest>();
    m_program->setSessionBus(m_address);
    flashMagentaEveryTwoSeconds(*m_program);
    m_probe = startMagentaProbe();
}

void E2eScreenLock::cleanup()
{
    m_probe->stop();
    if (m_program->running())
        QVERIFY(m_program->terminate());
    if (m_saver)
        m_saver->unregister();
    m_saver.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("saver"));
    m_serviceThread.quit();
    m_serviceThread.wait();
    m_bus.kill();
    m_bus.waitForFinished();
    x11(QStringLiteral("xset"), {QStringLiteral("s"), QStringLiteral("reset")});
}

void E2eScreenLock::makeSaver(const QString& service, const QStringList& paths)
{
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("saver"));
    QVERIFY(bus.isConnected());
    m_saver = std::make_unique<FakeScreenSaver>(bus, service, service, paths);
    m_saver->moveToThread(&m_serviceThread);
}

void E2eScreenLock::startProgram()
{
    m_program->start();
    // Polled with the event loop running in between, as the program's questions to the bus want.
    QTRY_VERIFY_WITH_TIMEOUT(!(m_panel = findWindow(QStringLiteral("Glimmerline"), 1)).isEmpty(), 15000);
}

void E2eScreenLock::lockStopsFlashes_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("freedesktop on both paths (KDE)")
        << kFreedesktop << QStringList{"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
    QTest::newRow("freedesktop on /ScreenSaver only") << kFreedesktop << QStringList{"/ScreenSaver"};
    QTest::newRow("GNOME") << kGnome << QStringList{"/org/gnome/ScreenSaver"};
}

void E2eScreenLock::lockStopsFlashes()
{
    QFETCH(QString, service);
    QFETCH(QStringList, paths);
    makeSaver(service, paths);
    QVERIFY(m_saver->registerOnBus(false));
    startProgram();
    QVERIFY2(waitForFlash(0, 5000), "no flash before the lock");

    m_saver->setActive(true);
    QVERIFY2(noFlashFor(5000), "a flash came while the screen was locked");
    QCOMPARE(pausedPixels(m_panel), 0); // the lock is not the user's pause

    m_saver->setActive(false);
    QVERIFY2(waitForFlash(flashesSoFar(), 4000), "no flash after the unlock");
}

// Locked before the program starts: not even the first flash shows.
void E2eScreenLock::lockedAtStart()
{
    makeSaver(kFreedesktop, {"/org/freedesktop/ScreenSaver", "/ScreenSaver"});
    QVERIFY(m_saver->registerOnBus(true));
    startProgram();
    QVERIFY2(!waitForFlash(0, 5000), "a flash came while the screen was locked");
    m_saver->setActive(false);
    QVERIFY2(waitForFlash(0, 4000), "no flash after the unlock");
}

void E2eScreenLock::userPauseKept_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("resumeWhileLocked");
    QTest::newRow("paused stays paused") << true << false;
    QTest::newRow("resumed while locked, runs at the unlock") << true << true;
    QTest::newRow("running runs again") << false << false;
}

// The user's pause and the lock are apart both ways: the unlock does not end the user's pause, and
// ending that pause while locked does not end the lock.
void E2eScreenLock::userPauseKept()
{
    QFETCH(bool, paused);
    QFETCH(bool, resumeWhileLocked);
    makeSaver(kGnome, {"/org/gnome/ScreenSaver"});
    QVERIFY(m_saver->registerOnBus(false));
    startProgram();
    QVERIFY(waitForFlash(0, 5000));
    if (paused) {
        QCOMPARE(m_program->runAgain({QStringLiteral("--pause")}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(pausedPixels(m_panel) > 20, 1000);
    }

    m_saver->setActive(true);
    if (resumeWhileLocked) {
        QCOMPARE(m_program->runAgain({QStringLiteral("--resume")}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(pausedPixels(m_panel), 0, 1000);
        paused = false;
    }
    QVERIFY2(noFlashFor(3000), "a flash came while the screen was locked");
    m_saver->setActive(false);
    QTest::qWait(200);
    QCOMPARE(pausedPixels(m_panel) > 20, paused);
    if (paused) {
        QVERIFY2(noFlashFor(4000), "the unlock ended the user's pause");
        QCOMPARE(m_program->runAgain({QStringLiteral("--resume")}), 0);
    }
    QVERIFY2(waitForFlash(flashesSoFar(), 4000), "no flash after the unlock");
}

void E2eScreenLock::serverScreenSaver_data()
{
    QTest::addColumn<bool>("onAtStart");
    QTest::newRow("switched on while running") << false;
    QTest::newRow("on at start") << true;
}

// The X server's own saver, with no screen saver on the bus at all.
void E2eScreenLock::serverScreenSaver()
{
    QFETCH(bool, onAtStart);
    const auto xset = [](const char* what) {
        return QProcess::execute(QStringLiteral("xset"), {QStringLiteral("s"), QLatin1String(what)});
    };
    if (onAtStart)
        QCOMPARE(xset("activate"), 0);
    startProgram();
    if (!onAtStart) {
        QVERIFY(waitForFlash(0, 5000));
        QCOMPARE(xset("activate"), 0);
    }
    QVERIFY2(noFlashFor(5000), "a flash came while the server's screen saver was on");
    QCOMPARE(xset("reset"), 0);
    QVERIFY2(waitForFlash(flashesSoFar(), 4000), "no flash after the screen saver went off");
}

QTEST_MAIN(E2eScreenLock)
#include "e2e_screenlock.moc"
