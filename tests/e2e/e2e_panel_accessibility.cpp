// e2e: plain
#include "AtspiScript.h"
#include "support/TestEnv.h"

#include <QFile>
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
    runAtspiScript("panel_atspi.py");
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
