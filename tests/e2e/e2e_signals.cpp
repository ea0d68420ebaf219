// e2e: wm
#include "ProgramUnderTest.h"

#include <QtTest>

// A signal that arrives while the start-up still waits for the user must not be lost.
class E2eSignals : public QObject {
    Q_OBJECT
private slots:
    void signalDuringStartUpBoxQuitsAfterIt_data();
    void signalDuringStartUpBoxQuitsAfterIt();
};

void E2eSignals::signalDuringStartUpBoxQuitsAfterIt_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void E2eSignals::signalDuringStartUpBoxQuitsAfterIt()
{
    QFETCH(int, number);
    ProgramUnderTest program;
    // No checked message: the start-up stops at its repair box before the control panel opens.
    program.write(QStringLiteral("glimmerlinem1.txt"), "*A\t2\na\t0\n");
    program.start();
    const QString box = findWindow(QStringLiteral("Glimmerline"));
    QVERIFY(!box.isEmpty());
    program.signal(number);
    QThread::msleep(300);
    QVERIFY(program.running()); // the box still waits for its OK
    x11(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
    x11(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    // Then the shutdown runs: both files saved, a clean exit.
    QVERIFY(program.waitForExit());
    QCOMPARE(program.read(QStringLiteral("glimmerlinem1.txt")), QByteArray("*A\t2\na\t1\n"));
    QVERIFY(program.read(QStringLiteral("glimmerline27.txt")).startsWith("#Window1Position "));
}

QTEST_GUILESS_MAIN(E2eSignals)
#include "e2e_signals.moc"
