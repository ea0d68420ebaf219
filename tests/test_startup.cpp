#include "app/App.h"
#include "flash/FlashOverlay.h"
#include "flash/FlashScheduler.h"
#include "settings/Settings.h"
#include "support/ProgramFixture.h"
#include "support/ScriptedDesktop.h"
#include "support/TestEnv.h"
#include "ui/ControlPanel.h"
#include "ui/MessageEditor.h"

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
    void quitSavesAndNextRunRestores();

private:
    void startApp();
    ScriptedDesktop& desktop() { return static_cast<ScriptedDesktop&>(Desktop::instance()); }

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

    const QList<QByteArray> lines = readFile(MessageEditor::filePath()).split('\n');
    QCOMPARE(lines.size(), 31); // 30 lines, each ended
    QCOMPARE(lines.first(), QByteArray("*Health\t2"));
    QCOMPARE(readFile(Settings::filePath()), QByteArray("<missing>"));

    ControlPanel* panel = ControlPanel::existing();
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->geometry().topLeft(), QPoint(10, 70));
    QCOMPARE(m_program.scheduler().messages().size(), 25);
    QCOMPARE(m_program.scheduler().nextFlashTimer().mode(), Timer::Repeating);
    QCOMPARE(m_program.scheduler().nextFlashTimer().period(), 1000);
    QCOMPARE(m_program.scheduler().nextInterval(), 1000);

    MessageEditor* table = MessageEditor::existing();
    QVERIFY(table && !table->isVisible());
    QCOMPARE(table->geometry().topLeft(), QPoint(340, 47));
    QCOMPARE(table->model()->rowCount(), 30);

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
    writeFile(MessageEditor::filePath(), "*K\t2\nA\t0\nB\t0\n");
    bool panelExistedAtBox = true;
    desktop().onMessageBox = [&](const QString&) { panelExistedAtBox = ControlPanel::existing() != nullptr; };
    startApp();
    QCOMPARE(desktop().messages,
             QStringList{QStringLiteral("You must have at least one checked message!  I will check the first "
                                        "message in the list!")});
    QVERIFY(!panelExistedAtBox);
    QCOMPARE(readFile(MessageEditor::filePath()), QByteArray("*K\t2\nA\t1\nB\t0\n"));
    QCOMPARE(m_program.scheduler().messages().size(), 1);
    QCOMPARE(MessageEditor::existing()->model()->row(1).code(), QStringLiteral("1"));
}

void TestStartup::quitWithOpenMaintenanceSavesTableFirst()
{
    startApp();
    MessageEditor* table = MessageEditor::existing();
    table->show();
    for (int i = 0; i < table->model()->rowCount(); ++i)
        if (table->model()->row(i).hasCheckBox())
            table->model()->setState(i, RowState::Unchecked);

    bool prefsExistedAtBox = true;
    desktop().onMessageBox = [&](const QString&) { prefsExistedAtBox = QFile::exists(Settings::filePath()); };
    m_program.app->requestQuit();
    QCOMPARE(desktop().messages.size(), 1);
    QVERIFY(!prefsExistedAtBox);
    QCOMPARE(readFile(MessageEditor::filePath()).count("\t1\n"), 1);
    QVERIFY(QFile::exists(Settings::filePath()));
    QCOMPARE(m_program.quits, 1);
}

void TestStartup::quitSavesAndNextRunRestores()
{
    // A file written by another program, in its own line ends.
    writeFile(MessageEditor::filePath(), "\xEF\xBB\xBFOutside\t1\r\n");
    startApp();
    ControlPanel::existing()->moveClientTo(200, 150);
    m_program.app->requestQuit();
    QCOMPARE(readFile(MessageEditor::filePath()), QByteArray("Outside\t1\n"));
    QVERIFY(readFile(Settings::filePath()).startsWith("#Window1Position 150,200\n"));

    m_program.stop();
    startApp();
    QCOMPARE(ControlPanel::existing()->geometry().topLeft(), QPoint(200, 150));
    QCOMPARE(m_program.scheduler().messages().size(), 1);
    QCOMPARE(m_program.scheduler().messages().at(0), QStringLiteral("Outside"));
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
