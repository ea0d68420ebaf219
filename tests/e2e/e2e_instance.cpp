// e2e: wm
// One Glimmerline per session, with the built program on a session bus of the test's own, watched
// only from outside: a second start brings the minimised panel back and ends; the pause commands
// show and clear "Paused" and stop and resume the flashes on the screen; a bus that dies or restarts
// under the running program, or its socket file removed, neither hides it from the commands nor lets
// a second one run.
#include "e2e/WatchedFlashes.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

class E2eInstance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void secondStartRaisesThePanel();
    void pauseCommands();
    void busLost_data();
    void busLost();

private:
    void startBus();
    int flashesSoFar() { return flashesSeen(*m_probe); }
    bool waitForFlash(int seen, int timeoutMs) { return ::waitForFlash(*m_probe, seen, timeoutMs); }
    int pausedPixels() { return ::pausedPixels(m_panel); }
    bool panelViewable() const;

    QTemporaryDir m_busDir;
    QProcess m_bus;
    std::unique_ptr<ProgramUnderTest> m_program;
    std::unique_ptr<ScreenProbe> m_probe;
    QString m_panel;
};

// At a fixed address, so that a bus started again is the same bus to every program.
void E2eInstance::startBus()
{
    const QString address = QStringLiteral("unix:path=") + m_busDir.filePath(QStringLiteral("bus"));
    m_bus.start(QStringLiteral("dbus-daemon"),
                {"--session", "--nofork", "--print-address=1", QStringLiteral("--address=") + address});
    QVERIFY(m_bus.waitForReadyRead(10000));
    QCOMPARE(QString::fromUtf8(m_bus.readLine()).trimmed().section(QLatin1Char(','), 0, 0), address);
}

void E2eInstance::init()
{
    startBus();
    m_program = std::make_unique<ProgramUnderTest>();
    m_program->setSessionBus(QStringLiteral("unix:path=") + m_busDir.filePath(QStringLiteral("bus")));
    flashMagentaEveryTwoSeconds(*m_program);
    m_probe = startMagentaProbe();
    m_program->start();
    m_panel = findWindow(QStringLiteral("Glimmerline"));
    QVERIFY(!m_panel.isEmpty());
    QVERIFY(waitForFlash(0, 5000));
}

void E2eInstance::cleanup()
{
    m_probe->stop();
    QVERIFY(m_program->terminate());
    m_bus.kill();
    m_bus.waitForFinished();
}

bool E2eInstance::panelViewable() const
{
    return x11(QStringLiteral("xwininfo"), {QStringLiteral("-id"), m_panel})
        .contains(QLatin1String("Map State: IsViewable"));
}

void E2eInstance::secondStartRaisesThePanel()
{
    x11(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QStringLiteral("--sync"), m_panel});
    QTRY_VERIFY_WITH_TIMEOUT(!panelViewable(), 3000);

    QCOMPARE(m_program->runAgain({}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(panelViewable(), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(x11(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}), m_panel,
                              3000);
    // Still one program: one panel, and the flashes go on.
    const QString panels =
        x11(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), QStringLiteral("^Glimmerline$")});
    QCOMPARE(panels.split(QLatin1Char('\n')).size(), 1);
    QVERIFY(waitForFlash(flashesSoFar(), 4000));
}

void E2eInstance::pauseCommands()
{
    QCOMPARE(pausedPixels(), 0);
    QCOMPARE(m_program->runAgain({QStringLiteral("--toggle-pause")}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(pausedPixels() > 20, 1000);
    QTest::qWait(100); // a flash already up may still end
    int seen = flashesSoFar();
    QVERIFY2(!waitForFlash(seen, 5000), "a flash came while paused");

    QCOMPARE(m_program->runAgain({QStringLiteral("--toggle-pause")}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(pausedPixels(), 0, 1000);
    QVERIFY2(waitForFlash(seen, 4000), "no flash after resuming");

    // --pause and --resume set the state, whatever it was.
    for (int twice = 0; twice < 2; ++twice) {
        QCOMPARE(m_program->runAgain({QStringLiteral("--pause")}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(pausedPixels() > 20, 1000);
    }
    QTest::qWait(100);
    seen = flashesSoFar();
    QVERIFY2(!waitForFlash(seen, 3000), "a flash came while paused");
    for (int twice = 0; twice < 2; ++twice) {
        QCOMPARE(m_program->runAgain({QStringLiteral("--resume")}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(pausedPixels(), 0, 1000);
    }
    QVERIFY2(waitForFlash(seen, 4000), "no flash after resuming");
}

void E2eInstance::busLost_data()
{
    QTest::addColumn<bool>("busBack");
    QTest::addColumn<bool>("socketRemoved");
    QTest::newRow("bus gone") << false << false;
    QTest::newRow("bus back at the same address") << true << false;
    // As the runtime folder's clean-up may do: the socket is then the one way in, and it comes back.
    QTest::newRow("bus gone, socket file removed") << false << true;
}

// The session bus dies under the running program (and, in one case, starts again, where nobody owns
// the program's name; in another, its socket file goes too): the commands still reach it, and a second
// start still only raises its panel.
void E2eInstance::busLost()
{
    QFETCH(bool, busBack);
    QFETCH(bool, socketRemoved);
    m_bus.kill();
    m_bus.waitForFinished();
    if (busBack)
        startBus();
    if (socketRemoved)
        QVERIFY(QFile::remove(m_program->home() + QStringLiteral("/app.glimmerline.Glimmerline")));

    QCOMPARE(m_program->runAgain({QStringLiteral("--toggle-pause")}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(pausedPixels() > 20, 1000);
    QCOMPARE(m_program->runAgain({QStringLiteral("--resume")}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(pausedPixels(), 0, 1000);

    x11(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QStringLiteral("--sync"), m_panel});
    QTRY_VERIFY_WITH_TIMEOUT(!panelViewable(), 3000);
    QCOMPARE(m_program->runAgain({}, 10000), 0); // a second program would not end by itself
    QTRY_VERIFY_WITH_TIMEOUT(panelViewable(), 3000);
    const QString panels =
        x11(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), QStringLiteral("^Glimmerline$")});
    QCOMPARE(panels, m_panel);
    QVERIFY(m_program->running());
}

QTEST_MAIN(E2eInstance)
#include "e2e_instance.moc"
