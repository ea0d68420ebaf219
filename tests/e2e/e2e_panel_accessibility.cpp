// e2e: plain
#include "support/BuiltProgram.h"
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

// Runs `script` against the program started on a session bus of its own with accessibility on
// (the bus and the services it starts end with dbus-run-session); `afterScript` is the shell that
// ends the program and sets rc. Fails the test on a bad exit or any FAIL line.
static void runAtspiScript(const char* script, const QString& afterScript)
{
    const QString binary = BuiltProgram::path();
    QVERIFY2(QFile::exists(binary), "GLIMMERLINE_BINARY is not set");
    const QString path = QFINDTESTDATA(script);
    QVERIFY(!path.isEmpty());
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("dbus-run-session"),
            {"--", "sh", "-c",
             "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \"$0\" & app=$!; /usr/bin/python3 \"$1\"; rc=$?; " +
                 afterScript + "; exit $rc",
             binary, path});
    QVERIFY(p.waitForStarted(10000));
    QVERIFY(p.waitForFinished(120000));
    const QByteArray output = p.readAll();
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, output.constData());
    QVERIFY2(!output.contains("FAIL"), output.constData());
}

void E2ePanelAccessibility::screenReaderReadsAndUsesThePanel()
{
    runAtspiScript("panel_atspi.py", QStringLiteral("kill -TERM $app; wait $app || rc=$?"));
}

// windows_atspi.py reads every window a screen reader meets and ends with File > Quit, after which
// the program must end by itself, through its shutdown (the settings are written).
void E2ePanelAccessibility::screenReaderMeetsOnlyWhatIsShown()
{
    const QString prefs = m_home.configDir() + QStringLiteral("/glimmerline27.txt");
    QFile::remove(prefs);
    runAtspiScript(
        "windows_atspi.py",
        QStringLiteral("for i in $(seq 1 100); do kill -0 $app 2>/dev/null || break; sleep 0.1; done; "
                       "if kill -0 $app 2>/dev/null; then echo 'FAIL still running after Quit'; "
                       "kill -KILL $app; rc=1; fi; wait $app || { echo 'FAIL exit status'; rc=1; }"));
    QVERIFY(QFile::exists(prefs));
}

QTEST_GUILESS_MAIN(E2ePanelAccessibility)
#include "e2e_panel_accessibility.moc"
