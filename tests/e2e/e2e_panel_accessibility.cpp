// e2e: plain
#include "support/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

// A screen reader can read and use the control panel: the program is started on its own session
// bus with accessibility on, and panel_atspi.py reads and presses its controls over AT-SPI.
class E2ePanelAccessibility : public QObject {
    Q_OBJECT
private slots:
    void screenReaderReadsAndUsesThePanel();
    void screenReaderMeetsOnlyWhatIsShown();

private:
    TestHome m_home;
};

void E2ePanelAccessibility::screenReaderReadsAndUsesThePanel()
{
    const QString binary = qEnvironmentVariable("GLIMMERLINE_BINARY");
    QVERIFY2(QFile::exists(binary), "GLIMMERLINE_BINARY is not set");
    const QString script = QFINDTESTDATA("panel_atspi.py");
    QVERIFY(!script.isEmpty());

    // The session bus and the accessibility services it starts end with dbus-run-session.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("dbus-run-session"),
            {"--", "sh", "-c",
             "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \"$0\" & app=$!; /usr/bin/python3 \"$1\"; rc=$?; "
             "kill -TERM $app; wait $app || rc=$?; exit $rc",
             binary, script});
    QVERIFY(p.waitForStarted(10000));
    QVERIFY(p.waitForFinished(120000));
    const QByteArray output = p.readAll();
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, output.constData());
    QVERIFY2(!output.contains("FAIL"), output.constData());
}

// windows_atspi.py reads every window a screen reader meets and ends with File > Quit, after which
// the program must end by itself, through its shutdown (the settings are written).
void E2ePanelAccessibility::screenReaderMeetsOnlyWhatIsShown()
{
    const QString binary = qEnvironmentVariable("GLIMMERLINE_BINARY");
    QVERIFY2(QFile::exists(binary), "GLIMMERLINE_BINARY is not set");
    const QString script = QFINDTESTDATA("windows_atspi.py");
    QVERIFY(!script.isEmpty());
    const QString prefs = m_home.configDir() + QStringLiteral("/glimmerline27.txt");
    QFile::remove(prefs);

    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("dbus-run-session"),
            {"--", "sh", "-c",
             "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \"$0\" & app=$!; /usr/bin/python3 \"$1\"; rc=$?; "
             "for i in $(seq 1 100); do kill -0 $app 2>/dev/null || break; sleep 0.1; done; "
             "if kill -0 $app 2>/dev/null; then echo 'FAIL still running after Quit'; kill -KILL $app; rc=1; fi; "
             "wait $app || { echo 'FAIL exit status'; rc=1; }; exit $rc",
             binary, script});
    QVERIFY(p.waitForStarted(10000));
    QVERIFY(p.waitForFinished(120000));
    const QByteArray output = p.readAll();
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, output.constData());
    QVERIFY2(!output.contains("FAIL"), output.constData());
    QVERIFY(QFile::exists(prefs));
}

QTEST_GUILESS_MAIN(E2ePanelAccessibility)
#include "e2e_panel_accessibility.moc"
