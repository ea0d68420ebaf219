// e2e: wm
#include "ProgramUnderTest.h"

#include <QtTest>

// The program's end from outside: a signal that arrives while the start-up still waits for the user
// is not lost; a display that goes away takes nothing the user set with it.
class E2eSignals : public QObject {
    Q_OBJECT
private slots:
    void signalDuringStartUpBoxQuitsAfterIt_data();
    void signalDuringStartUpBoxQuitsAfterIt();
    void displayGoneKeepsTheSettings();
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

// The X server taken away, as a logout does: the program ends at once, without its quit, and what
// was changed in the session is in the settings file already.
void E2eSignals::displayGoneKeepsTheSettings()
{
    // A display of its own (with its own window manager), to take away.
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1440x900x24"});
    QVERIFY(xvfb.waitForStarted(10000));
    QByteArray number;
    while (!number.endsWith('\n') && xvfb.waitForReadyRead(20000))
        number += xvfb.readAllStandardOutput();
    QVERIFY(!number.trimmed().isEmpty());
    const QByteArray outerDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":" + number.trimmed());
    auto restore = qScopeGuard([&] {
        qputenv("DISPLAY", outerDisplay);
        xvfb.kill();
        xvfb.waitForFinished(5000);
    });
    QProcess wm;
    wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(wm.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!x11(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}).isEmpty(),
                             10000);

    ProgramUnderTest program;
    program.start();
    const QString panel = findWindow(QStringLiteral("Glimmerline"));
    QVERIFY(!panel.isEmpty());
    QTest::qWait(500);
    // Time On Screen > Shortest, from the keyboard; then the panel moved through the window manager.
    x11(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), panel});
    x11(QStringLiteral("xdotool"), {"key", "--delay", "300", "alt+t", "Up", "Return"});
    x11(QStringLiteral("xdotool"),
        {QStringLiteral("windowmove"), panel, QStringLiteral("420"), QStringLiteral("160")});
    QTest::qWait(500);
    const QPoint moved = windowPosition(panel);
    QVERIFY(moved != QPoint(10, 70));
    QTest::qWait(2000); // the changes settle

    xvfb.kill();
    QVERIFY(xvfb.waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!program.running(), 10000);
    wm.waitForFinished(5000);
    const QByteArray saved = program.read(QStringLiteral("glimmerline27.txt"));
    QVERIFY2(saved.contains("\n#TimeOnScreen Shortest\n"), saved.constData());
    QVERIFY2(
        saved.startsWith(QStringLiteral("#Window1Position %1,%2\n").arg(moved.y()).arg(moved.x()).toUtf8()),
        saved.constData());
}

QTEST_GUILESS_MAIN(E2eSignals)
#include "e2e_signals.moc"
