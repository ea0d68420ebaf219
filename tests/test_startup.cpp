#include "app/App.h"
#include "flash/FlashOverlay.h"
#include "flash/FlashScheduler.h"
#include "messages/MessageStore.h"
#include "settings/Settings.h"
#include "support/ProgramFixture.h"
#include "support/ScriptedDesktop.h"
#include "support/TestEnv.h"
#include "ui/ControlPanel.h"
#include "ui/MessageEditor.h"
#include "ui/Windows.h"

#include <QFile>
#include <QtTest>
#include <memory>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstRun();
    void scale_data();
    void scale();
    void laterRunRepairsTableBeforePanelOpens();
    void quitWithOpenMaintenanceSavesTableFirst();
    void quitRepairsTheFileAsItIsNow();
    void quitSavesAndNextRunRestores();

private:
    void startApp();
    ScriptedDesktop& desktop() { return static_cast<ScriptedDesktop&>(Desktop::instance()); }
    Windows& windows() { return m_program.windows(); }
    MessageStore& messages() { return m_program.messages(); }

    TestHome m_home;
    ProgramFixture m_program;
};

void TestStartup::init()
{
    m_program.setup();
}

void TestStartup::cleanup()
{
    m_program.teardown();
}

void TestStartup::startApp()
{
    m_program.start();
}

void TestStartup::firstRun()
{
    startApp();

    const QList<QByteArray> lines = readFile(MessageStore::filePath()).split('\n');
    QCOMPARE(lines.size(), 31); // 30 lines, each ended
    QCOMPARE(lines.first(), QByteArray("*Health\t2"));
    QCOMPARE(readFile(Settings::filePath()), QByteArray("<missing>"));

    ControlPanel* panel = windows().controlPanel();
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->geometry().topLeft(), QPoint(10, 70));
    QCOMPARE(messages().flashTexts().size(), 25);
    QCOMPARE(m_program.scheduler().messages().size(), 25);
    QCOMPARE(m_program.scheduler().nextFlashTimer().mode(), Timer::Repeating);
    QCOMPARE(m_program.scheduler().nextFlashTimer().period(), 1000);
    QCOMPARE(m_program.scheduler().nextInterval(), 1000);

    // The table is loaded, with no maintenance window, seen or not.
    QVERIFY(!windows().messageEditor());
    QCOMPARE(messages().rowCount(), 30);

    QCOMPARE(m_program.scheduler().mainOverlay()->width(), 1440);
    QCOMPARE(m_program.scheduler().mainOverlay()->height(), 875);
    QVERIFY(m_program.scheduler().mainOverlay() && !m_program.scheduler().mainOverlay()->isShown());
    QVERIFY(!m_program.scheduler().externalOverlay());
    QVERIFY(desktop().messages.isEmpty());

    m_program.app->requestQuit();
    QCOMPARE(m_program.quits, 1);
    QCOMPARE(
        readFile(Settings::filePath()),
        QByteArray("#Window1Position 70,10\n#PeriodBetweenFlashes 10000\n#Darkness 255\n#MyMode Random\n"
                   "#RGBcolor 0,0,0\n#ThisFontSize 20\n#MyTime2Min 14000\n#MyTime2Max 20000\n"
                   "#MyAutoMin False\n#ReverseMode False\n#MainDisplayFlag True\n#TimeOnScreen Normal\n"));
}

void TestStartup::scale_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("scale");
    QTest::newRow("1440") << 1440 << 8;
    QTest::newRow("1024") << 1024 << 6;
    QTest::newRow("1920") << 1920 << 11;
    QTest::newRow("2560") << 2560 << 15;
}

void TestStartup::scale()
{
    QFETCH(int, width);
    QFETCH(int, scale);
    desktop().frames = {QRect(0, 0, width, 900)};
    desktop().available = {QRect(0, 0, width, 900)};
    startApp();
    QCOMPARE(m_program.scheduler().scale(), scale);
}

void TestStartup::laterRunRepairsTableBeforePanelOpens()
{
    // Nothing checked: the close rules at start-up tick the first message, so the control panel,
    // opened by that save, never finds an unusable table.
    writeFile(MessageStore::filePath(), "*K\t2\nA\t0\nB\t0\n");
    bool panelExistedAtBox = true;
    desktop().onMessageBox = [&](const QString&) { panelExistedAtBox = windows().controlPanel() != nullptr; };
    startApp();
    QCOMPARE(desktop().messages,
             QStringList{QStringLiteral("You must have at least one checked message!  I will check the first "
                                        "message in the list!")});
    QVERIFY(!panelExistedAtBox);
    QCOMPARE(readFile(MessageStore::filePath()), QByteArray("*K\t2\nA\t1\nB\t0\n"));
    QCOMPARE(m_program.scheduler().messages().size(), 1);
    QCOMPARE(messages().model()->row(1).code(), QStringLiteral("1"));
}

void TestStartup::quitWithOpenMaintenanceSavesTableFirst()
{
    startApp();
    MessageEditor* table = windows().openMessageEditor();
    for (int i = 0; i < table->model()->rowCount(); ++i)
        if (table->model()->row(i).hasCheckBox())
            table->model()->setState(i, RowState::Unchecked);

    bool prefsExistedAtBox = true;
    desktop().onMessageBox = [&](const QString&) { prefsExistedAtBox = QFile::exists(Settings::filePath()); };
    m_program.app->requestQuit();
    QCOMPARE(desktop().messages.size(), 1);
    QVERIFY(!prefsExistedAtBox);
    QCOMPARE(readFile(MessageStore::filePath()).count("\t1\n"), 1);
    QVERIFY(QFile::exists(Settings::filePath()));
    QCOMPARE(m_program.quits, 1);
}

void TestStartup::quitRepairsTheFileAsItIsNow()
{
    // With no maintenance window open, the quit reads the file again (another program may have
    // changed it meanwhile), repairs it and saves it, before the settings.
    writeFile(MessageStore::filePath(), "*K\t2\nA\t1\n");
    startApp();
    writeFile(MessageStore::filePath(), "*K\t2\nB\t0\nC\t0\n");
    bool prefsExistedAtBox = true;
    desktop().onMessageBox = [&](const QString&) { prefsExistedAtBox = QFile::exists(Settings::filePath()); };
    m_program.app->requestQuit();
    QCOMPARE(desktop().messages,
             QStringList{QStringLiteral("You must have at least one checked message!  I will check the first "
                                        "message in the list!")});
    QVERIFY(!prefsExistedAtBox);
    QCOMPARE(readFile(MessageStore::filePath()), QByteArray("*K\t2\nB\t1\nC\t0\n"));
    QVERIFY(!windows().messageEditor());
    QCOMPARE(m_program.quits, 1);
}

void TestStartup::quitSavesAndNextRunRestores()
{
    // A file written by another program, in its own line ends.
    writeFile(MessageStore::filePath(), "\xEF\xBB\xBFOutside\t1\r\n");
    startApp();
    windows().controlPanel()->moveClientTo(200, 150);
    m_program.app->requestQuit();
    QCOMPARE(readFile(MessageStore::filePath()), QByteArray("Outside\t1\n"));
    QVERIFY(readFile(Settings::filePath()).startsWith("#Window1Position 150,200\n"));

    m_program.stop();
    startApp();
    QCOMPARE(windows().controlPanel()->geometry().topLeft(), QPoint(200, 150));
    QCOMPARE(m_program.scheduler().messages(), QStringList{QStringLiteral("Outside")});
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
