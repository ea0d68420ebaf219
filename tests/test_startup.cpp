/*
 * Drives the whole program through start-up and quit, with the desktop replaced by
 * ScriptedServices, which records each message box in its messages list and lets a test set the
 * screens or react the moment a box appears. init sets up the ProgramFixture and cleanup tears it
 * down around each test; startApp runs start-up, and app->requestQuit runs the quit, which
 * m_program.quits counts. Most tests write the message file first, start, then compare what the
 * file, the control panel, the flash scheduler and the recorded boxes hold. Several set
 * onMessageBox to note what already existed when a box appeared, which pins the order of saves.
 * stop followed by startApp stands for the next run over the same files.
 */
#include "app/App.h"
#include "base/Paths.h"
#include "flash/FlashOverlay.h"
#include "flash/FlashScheduler.h"
#include "messages/MessageStore.h"
#include "settings/Settings.h"
#include "support/ProgramFixture.h"
#include "support/ScriptedServices.h"
#include "support/SettingsText.h"
#include "support/TestEnv.h"
#include "ui/ControlPanel.h"
#include "ui/MessageEditor.h"
#include "ui/WindowKeeper.h"

#include <QDir>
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
    void startUpReadsAnEditorsFile_data();
    void startUpReadsAnEditorsFile();
    void defaultListKeepsTheFileItReplaces();
    void defaultListNeverReplacesAFileItCannotCopy();
    void folderRemovedWhileRunningKeepsTheTable_data();
    void folderRemovedWhileRunningKeepsTheTable();

private:
    void startApp();
    // The static_cast is only valid while the installed Dialogs instance really is a
    // ScriptedServices.
    ScriptedServices& desktop() { return static_cast<ScriptedServices&>(Dialogs::instance()); }
    WindowKeeper& windows() { return m_program.windows(); }
    MessageStore& messages() { return m_program.messages(); }

    // Declared before m_program, so it is constructed before the fixture and destroyed after it.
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

    // Splitting on every newline gives one piece more than there are lines when the last line
    // ends, so the last of the 31 pieces is empty.
    const QList<QByteArray> lines = readFile(MessageStore::filePath()).split('\n');
    QCOMPARE(lines.size(), 31); // 30 lines, each ended
    QCOMPARE(lines.first(), QByteArray("*Health\t2"));
    // On a first run start-up does not write the settings file; only the quit at the end of this
    // test writes it, and it then equals settingsText().
    QCOMPARE(readFile(Settings::filePath()), QByteArray("<missing>"));

    ControlPanel* panel = windows().controlPanel();
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->geometry().topLeft(), QPoint(10, 70));
    // Of the 30 table rows, 25 reach the flash list and the scheduler; the rows left out include
    // category rows such as the first, which carry code 2.
    QCOMPARE(messages().flashTexts().size(), 25);
    QCOMPARE(m_program.scheduler().messages().size(), 25);
    QVERIFY(m_program.scheduler().nextFlashTimer().isActive());
    // The timer and nextInterval agree on 1000 ms, so the first flash is already scheduled once
    // start-up returns.
    QCOMPARE(m_program.scheduler().nextFlashTimer().interval(), 1000);
    QCOMPARE(m_program.scheduler().nextInterval(), 1000);

    // The table is loaded, with no maintenance window, seen or not.
    QVERIFY(!windows().messageEditor());
    QCOMPARE(messages().rowCount(), 30);

    QCOMPARE(m_program.scheduler().mainOverlay()->width(), 1440);
    QCOMPARE(m_program.scheduler().mainOverlay()->height(), 875);
    QVERIFY(m_program.scheduler().mainOverlay() && !m_program.scheduler().mainOverlay()->isShown());
    QVERIFY(!m_program.scheduler().externalOverlay());
    QVERIFY(desktop().messages.isEmpty());

    // The quit is what writes the settings, so the file now exists and quits has gone from 0 to 1.
    m_program.app->requestQuit();
    QCOMPARE(m_program.quits, 1);
    QCOMPARE(readFile(Settings::filePath()), settingsText());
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
    // Frame and available area are both one screen of the given width and height 900, so only the
    // width changes between rows; for example 1440 wide gives scale 8 and 2560 gives 15.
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
    // Starts true so the check below fails both when the panel already existed and when no box was
    // shown at all.
    bool panelExistedAtBox = true;
    desktop().onMessageBox = [&](const QString&) { panelExistedAtBox = windows().controlPanel() != nullptr; };
    startApp();
    QCOMPARE(desktop().messages,
             QStringList{QStringLiteral("You must have at least one checked message!  I will check the first "
                                        "message in the list!")});
    QVERIFY(!panelExistedAtBox);
    // Row 0 is the category; row 1, A, went from code 0 to 1 on disk, and it is the only message
    // the scheduler holds.
    QCOMPARE(readFile(MessageStore::filePath()), QByteArray("*K\t2\nA\t1\nB\t0\n"));
    QCOMPARE(m_program.scheduler().messages().size(), 1);
    QCOMPARE(messages().model()->row(1).code(), QStringLiteral("1"));
}

void TestStartup::quitWithOpenMaintenanceSavesTableFirst()
{
    startApp();
    // Unchecking every row that has a check box leaves the open editor with a table that the quit
    // has to repair.
    MessageEditor* table = windows().openMessageEditor();
    for (int i = 0; i < table->model()->rowCount(); ++i)
        if (table->model()->row(i).hasCheckBox())
            table->model()->setState(i, RowState::Unchecked);

    // Starts true, so the check fails unless the box appeared before the settings file was
    // written.
    bool prefsExistedAtBox = true;
    desktop().onMessageBox = [&](const QString&) { prefsExistedAtBox = QFile::exists(Settings::filePath()); };
    m_program.app->requestQuit();
    QCOMPARE(desktop().messages.size(), 1);
    QVERIFY(!prefsExistedAtBox);
    // Exactly one line ends in tab 1: the single message the repair checked before saving.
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
    // Rewritten behind the running program; the quit must repair this new content rather than the
    // A row it loaded, so B is the row that gets checked.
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
    // The client area at x 200, y 150 is stored as "150,200", y first, and the next run puts the
    // panel back at (200, 150).
    windows().controlPanel()->moveClientTo(200, 150);
    m_program.app->requestQuit();
    // Saved back in the program's own form: only the text and its tab field remain, ended by a
    // plain newline.
    QCOMPARE(readFile(MessageStore::filePath()), QByteArray("Outside\t1\n"));
    QVERIFY(readFile(Settings::filePath()).startsWith("#Window1Position 150,200\n"));

    // stop then startApp is the next run, reading the files this run left.
    m_program.stop();
    startApp();
    QCOMPARE(windows().controlPanel()->geometry().topLeft(), QPoint(200, 150));
    QCOMPARE(m_program.scheduler().messages(), QStringList{QStringLiteral("Outside")});
}

static const QString kNoMessages = QStringLiteral("There are no messages.  I am using the default messages.");

// The message file as the program names it in a message box.
static QString shownPath(const QString& name = MessageStore::kFileName)
{
    // toNativeSeparators gives the platform's own separators, so the expected text matches what
    // the boxes show on each system.
    return QDir::toNativeSeparators(QDir(Paths::settingsFolder()).filePath(name));
}

void TestStartup::startUpReadsAnEditorsFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("shown"); // "%1" is the file's path
    QTest::newRow("blank line between categories") << QByteArray("*A\t2\na\t1\n\n*B\t2\nb\t1\n\n")
                                                   << QByteArray("*A\t2\na\t1\n*B\t2\nb\t1\n") << QString();
    QTest::newRow("Windows-1252") << QByteArray("*Caf\xE9\t2\r\n\x93Yes\x94\t1\r\n")
                                  << QByteArray("*Caf\xC3\xA9\t2\n\xE2\x80\x9CYes\xE2\x80\x9D\t1\n")
                                  << QStringLiteral(
                                         "The messages in \"%1\" were not UTF-8 text, so they were read "
                                         "as Windows-1252 text. They are saved as UTF-8.");
    // The explicit length 20 keeps the zero bytes that the C-string constructor would stop at, and
    // the literal is broken so an octal escape never runs into the digit after it.
    QTest::newRow("UTF-16 big-endian")
        << QByteArray("\xFE\xFF\0*\0A\0\t\0"
                      "2\0\r\0\n\0\xE9\0\t\0"
                      "1",
                      20)
        << QByteArray("*A\t2\n\xC3\xA9\t1\n")
        << QStringLiteral("The messages in \"%1\" were UTF-16 text. They are saved as UTF-8.");
}

void TestStartup::startUpReadsAnEditorsFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    QFETCH(QString, shown);
    writeFile(MessageStore::filePath(), file);
    startApp();
    // An empty shown means no box is expected; otherwise %1 is filled with the file's path.
    const QStringList boxes = shown.isEmpty() ? QStringList() : QStringList{shown.arg(shownPath())};
    QCOMPARE(desktop().messages, boxes);
    QCOMPARE(readFile(MessageStore::filePath()), saved);

    // Written so again by the other editor: read again at the quit, and not said twice in a run.
    writeFile(MessageStore::filePath(), file);
    m_program.app->requestQuit();
    // Same list as at start-up: the quit repairs and saves the file again but does not repeat the
    // box.
    QCOMPARE(desktop().messages, boxes);
    QCOMPARE(readFile(MessageStore::filePath()), saved);
}

void TestStartup::defaultListKeepsTheFileItReplaces()
{
    // No message among the rows (no tab, a category): the default list, but the user's file is kept.
    const QByteArray file("Typed without a tab\n*A category\t2\n");
    writeFile(MessageStore::filePath(), file);
    startApp();
    // The kept copy sits in the settings folder next to the message file.
    const QString kept = QDir(Paths::settingsFolder()).filePath("glimmerlinem1-kept.txt");
    QCOMPARE(desktop().messages,
             QStringList{kNoMessages + QStringLiteral("  Your message file was kept as \"%1\".")
                                           .arg(shownPath("glimmerlinem1-kept.txt"))});
    QCOMPARE(readFile(kept), file);
    // The table is the default list of 30 rows, and the message file now holds those 30 lines.
    QCOMPARE(messages().rowCount(), 30);
    QCOMPARE(readFile(MessageStore::filePath()).count('\n'), 30);

    // The next time, under a name of its own.
    m_program.stop();
    desktop().messages.clear();
    // A different file while the first kept copy still exists: it is kept under the -2 name, and
    // the first copy stays as it was.
    writeFile(MessageStore::filePath(), file + "*Another\t2\n");
    startApp();
    QCOMPARE(desktop().messages,
             QStringList{kNoMessages + QStringLiteral("  Your message file was kept as \"%1\".")
                                           .arg(shownPath("glimmerlinem1-kept-2.txt"))});
    QCOMPARE(readFile(kept), file);
    QCOMPARE(readFile(QDir(Paths::settingsFolder()).filePath("glimmerlinem1-kept-2.txt")),
             file + "*Another\t2\n");
}

void TestStartup::defaultListNeverReplacesAFileItCannotCopy()
{
    // A copy cannot be written (as on a full disk) where the default list still can: the file stays.
    QByteArray file;
    for (int i = 0; i < 200; ++i)
        file += "*Category " + QByteArray::number(i) + "\t2\n"; // about 3000 bytes
    writeFile(MessageStore::filePath(), file);
    {
        // The limit holds only for this block, so the quit below runs without it.
        FileSizeLimit limit(2000); // the default list is under 1000
        startApp();
    }
    QCOMPARE(
        desktop().messages,
        QStringList{kNoMessages +
                    QStringLiteral("  Your message file \"%1\" could not be copied, so it is left as it is.")
                        .arg(shownPath())});
    // The file is unchanged and no kept copy exists: the default list is not written over a file
    // that could not first be copied.
    QCOMPARE(readFile(MessageStore::filePath()), file);
    QVERIFY(!QFile::exists(QDir(Paths::settingsFolder()).filePath("glimmerlinem1-kept.txt")));
    QCOMPARE(messages().rowCount(), 30); // the program flashes the default list meanwhile

    // At the quit the file is read again, and now it can be copied.
    m_program.app->requestQuit();
    // One box from start-up and one from the quit, which now copies the file, keeps it and writes
    // the default list.
    QCOMPARE(desktop().messages.size(), 2);
    QCOMPARE(readFile(QDir(Paths::settingsFolder()).filePath("glimmerlinem1-kept.txt")), file);
    QCOMPARE(readFile(MessageStore::filePath()).count('\n'), 30);
}

void TestStartup::folderRemovedWhileRunningKeepsTheTable_data()
{
    QTest::addColumn<bool>("openMaintenance");
    QTest::newRow("quit") << false;
    QTest::newRow("maintenance window opened, then quit") << true;
}

void TestStartup::folderRemovedWhileRunningKeepsTheTable()
{
    QFETCH(bool, openMaintenance);
    const QByteArray file("*Mine\t2\nStill here\t1\nAnd this\t0\n");
    writeFile(MessageStore::filePath(), file);
    startApp();
    // The folder is deleted under the running program, before any editor is opened in the second
    // row.
    QVERIFY(QDir(Paths::settingsFolder()).removeRecursively());
    if (openMaintenance) {
        MessageEditor* editor = windows().openMessageEditor();
        QVERIFY(editor);
        // The editor still gets all three rows from the table in memory.
        QCOMPARE(editor->model()->rowCount(), 3);
    }
    m_program.app->requestQuit();
    // The quit recreates the file in a fresh folder with the same bytes, shows no box, and writes
    // the settings as well.
    QCOMPARE(readFile(MessageStore::filePath()), file);
    QVERIFY(desktop().messages.isEmpty());
    QVERIFY(QFile::exists(Settings::filePath()));
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
