/*
 * Drives the message maintenance window through its buttons, with scripted desktop dialogs
 * standing in for the user. Each test opens the window over given message-file contents through
 * the fixture and queues answers for the open, save or confirm dialogs. It then clicks a button
 * and compares the table's file lines, the checked, message and category labels, and the message
 * boxes the scripted services recorded. Other tests resize the window and check its geometry, or
 * run the named layout checks. The rest close the window and check which close rule applies, what
 * is written to the message file and what the flash scheduler is given.
 */
#include "flash/FlashScheduler.h"
#include "messages/MessageStore.h"
#include "support/LayoutChecks.h"
#include "support/MessageEditorFixture.h"
#include "support/ScriptedServices.h"
#include "support/TestEnv.h"
#include "ui/ControlPanel.h"
#include "ui/MessageEditor.h"
#include "ui/MessageListView.h"
#include "ui/WindowKeeper.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>
#include <optional>

// The list as a whole: files loaded, exported and saved, the table cleared or the default list
// taken; the window's size and what a user sees of it; what closing it checks and publishes.
class TestMessageEditorFiles : public QObject, private MessageEditorFixture {
    Q_OBJECT
private slots:
    // QtTest calls init before and cleanup after each test function and each data row, so every
    // row gets its own fixture state, with fresh dialog queues and recorded messages.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void loadFile_data();
    void loadFile();
    void loadFileCancelledOrUnreadableKeepsTable();
    void exportThenLoadGivesSameTextsAllChecked();
    void dialogsStartInDocumentsOrHome_data();
    void dialogsStartInDocumentsOrHome();
    void saveFile_data();
    void saveFile();
    void clearTable_data();
    void clearTable();
    void useDefaultList_data();
    void useDefaultList();
    void resizesInHeightOnly();
    void whatTheUserSees_data();
    void whatTheUserSees();
    void closeRules_data();
    void closeRules();
    void showMessagesSuspendsFlashingUntilClose();
};

// Where Load File's test file is, as a message box names it.
static QString loadedPath(const TestHome& home)
{
    // Native separators, because the message box text is compared literally with the path it
    // names; on Unix the path is unchanged.
    return QDir::toNativeSeparators(home.documentsDir() + "/in.txt");
}

void TestMessageEditorFiles::loadFile_data()
{
    // Each row has four columns. The first is the bytes of the file to load. The second is the
    // table expected afterwards as file lines (text, tab, code). The third is the checked, message
    // and category labels. The fourth is the message boxes expected, with %1 filled in by
    // loadFile.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("counted");
    QTest::addColumn<QStringList>("shown"); // "%1" is the file's path

    // A tab would split the row when the message file is read back: it becomes a space.
    QTest::newRow("message file's tabs become spaces")
        << QByteArray("*Health\t2\nYou feel strong\t1\nYou sleep well\t0\n")
        << QStringList{"*Health 2\t2", "You feel strong 1\t1", "You sleep well 0\t1"}
        << QStringList{"2", "2", "1"} << QStringList{};
    // Ten numbered lines come before the empty line, so the row after it is read well past the
    // start of the file.
    QByteArray ten;
    for (int i = 1; i <= 10; ++i)
        ten += "line " + QByteArray::number(i) + "\n";
    // Load File makes every plain line a ticked message, so each expected row is its text followed
    // by a tab and code 1.
    QStringList tenRows;
    for (int i = 1; i <= 10; ++i)
        tenRows << QString("line %1\t1").arg(i);
    // An exported row whose text was emptied: an empty line, skipped, and the rest still there.
    QTest::newRow("empty line after ten lines")
        << ten + "\nnot lost\n"
        << tenRows + QStringList{"not lost\t1"} << QStringList{"11", "11", ""} << QStringList{};
    // A lone CR and a CR LF both end a line, and a last line with no line end is still read. That
    // gives three rows: two ticked messages and one category, hence labels 2, 2 and 1.
    QTest::newRow("CR and CR LF line ends")
        << QByteArray("*C\ra\r\nb") << QStringList{"*C\t2", "a\t1", "b\t1"} << QStringList{"2", "2", "1"}
        << QStringList{};
    // No empty rows appear between *C and a, so each CR CR LF here ends one line. The blank lines
    // are skipped, leaving one category and one ticked message.
    QTest::newRow("CR CR LF and blank lines")
        << QByteArray("\r\r\n*C\r\r\n\r\r\na\r\r\n") << QStringList{"*C\t2", "a\t1"}
        << QStringList{"1", "1", "1"} << QStringList{};
    // An empty file empties the table, and each label shows nothing, because a zero count is shown
    // as an empty label.
    QTest::newRow("empty file") << QByteArray() << QStringList{} << QStringList{"", "", ""} << QStringList{};
    QTest::newRow("first line empty") << QByteArray("\n*A\nb\n") << QStringList{"*A\t2", "b\t1"}
                                      << QStringList{"1", "1", "1"} << QStringList{};
    // The byte-order mark selects UTF-16, so no Windows-1252 note is expected. The explicit length
    // 20 keeps the embedded NUL bytes in the array.
    QTest::newRow("UTF-16 with its mark")
        << QByteArray("\xFF\xFE*\0A\0\r\0\n\0\xE9\0t\0\xE9\0\r\0\n\0", 20) << QStringList{"*A\t2", "été\t1"}
        << QStringList{"1", "1", "1"} << QStringList{};
    // The note names the file through %1, which loadFile replaces with the native path.
    const QString windows1252 =
        QStringLiteral("The messages in \"%1\" were not UTF-8 text, so they were read as Windows-1252 text.");
    // Bytes that are not valid UTF-8 make the whole file read as Windows-1252, as the expected
    // texts show. The note appears once for the file.
    QTest::newRow("Windows-1252") << QByteArray("Caf\xE9\n\x93q\x94\n") << QStringList{"Café\t1", "“q”\t1"}
                                  << QStringList{"2", "2", ""} << QStringList{windows1252};
    // The NUL byte survives as a character at the start of the second text instead of cutting the
    // line. The length 11 is needed for the array to hold it.
    QTest::newRow("invalid UTF-8 and NUL")
        << QByteArray("ok\xff\xfe\n\x00zero\n", 11) << QStringList{"okÿþ\t1", QString(QChar(0)) + "zero\t1"}
        << QStringList{"2", "2", ""} << QStringList{windows1252};
}

void TestMessageEditorFiles::loadFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, counted);
    QFETCH(QStringList, shown);

    // Opened over empty contents, so everything in the table afterwards comes from the loaded
    // file.
    open(QByteArray());
    const QString path = m_home.documentsDir() + "/in.txt";
    writeFile(path, bytes);
    // The scripted open dialog answers with this path and records its title and starting folder,
    // which are checked next.
    m_desktop->openFileAnswers.enqueue(path);
    QTest::mouseClick(m->loadFileButton(), Qt::LeftButton);
    QCOMPARE(m_desktop->openFileTitles, QStringList{"Select a Text file"});
    QCOMPARE(m_desktop->dialogFolders, QStringList{m_home.documentsDir()});
    QCOMPARE(m->model()->fileLines(), lines);
    QCOMPARE(counts(), counted);
    // Fills each expected note with the native path, so it matches the message box word for word.
    for (QString& text : shown)
        text = text.arg(loadedPath(m_home));
    QCOMPARE(m_desktop->messages, shown);
}

void TestMessageEditorFiles::loadFileCancelledOrUnreadableKeepsTable()
{
    open(kSmallFile);
    // The rows before any load. Every refused or cancelled load below must leave exactly these.
    const QStringList before = m->model()->fileLines();
    QTest::mouseClick(m->loadFileButton(), Qt::LeftButton); // cancelled
    QCOMPARE(m->model()->fileLines(), before);
    QVERIFY(m_desktop->messages.isEmpty());

    // A path that does not exist: the box gives the file name only, followed by the system's open
    // error.
    m_desktop->openFileAnswers.enqueue(m_home.documentsDir() + "/missing.txt");
    QTest::mouseClick(m->loadFileButton(), Qt::LeftButton);
    QCOMPARE(m->model()->fileLines(), before);
    QCOMPARE(m_desktop->messages,
             QStringList{"\"missing.txt\" could not be opened: No such file or directory."});

    // What is no regular file is refused at once (a pipe would block, a device fill the memory), and so
    // is a file larger than a message file may be.
    const struct {
        HostileFile kind;
        const char* reason;
    } refused[] = {{HostileFile::Pipe, "It is not a regular file"},
                   {HostileFile::LinkToZero, "It is not a regular file"},
                   {HostileFile::TooLarge, "It is larger than 8 MB"}};
    for (const auto& r : refused) {
        // Cleared on each pass, so the comparison sees only this pass's message.
        m_desktop->messages.clear();
        const QString hostile = m_home.documentsDir() + "/hostile.txt";
        // One byte over kMaxFileBytes, so the TooLarge kind is just past the limit that the
        // message calls 8 MB.
        makeHostileFile(hostile, r.kind, MessageStore::kMaxFileBytes + 1);
        m_desktop->openFileAnswers.enqueue(hostile);
        QTest::mouseClick(m->loadFileButton(), Qt::LeftButton);
        QCOMPARE(m->model()->fileLines(), before);
        QCOMPARE(m_desktop->messages,
                 QStringList{QStringLiteral("\"hostile.txt\" could not be opened: %1.").arg(r.reason)});
        // Removed so the next kind can be made at the same path.
        QVERIFY(QFile::remove(hostile));
    }

    // A line of a megabyte loads and draws.
    const QString path = m_home.documentsDir() + "/long.txt";
    // 1 << 20 is 1,048,576 'x' characters on one line, followed by a short second row: two rows in
    // all.
    writeFile(path, QByteArray(1 << 20, 'x') + "\nshort\n");
    m_desktop->openFileAnswers.enqueue(path);
    QTest::mouseClick(m->loadFileButton(), Qt::LeftButton);
    QCOMPARE(m->model()->rowCount(), 2);
    QCOMPARE(m->model()->row(0).text.size(), 1 << 20);
    // A synchronous repaint makes the list draw the huge row now, inside the test.
    m->messageList()->viewport()->repaint();
}

void TestMessageEditorFiles::exportThenLoadGivesSameTextsAllChecked()
{
    open(kSmallFile);
    const QString path = m_home.documentsDir() + "/export.txt";
    m_desktop->saveFileAnswers.enqueue(path);
    QTest::mouseClick(m->saveFileButton(), Qt::LeftButton);
    // Save File writes only the texts, one per line, without codes, so the export is plain text
    // that Load File can read back.
    QCOMPARE(readFile(path), QByteArray("*A\na1\na2\n*B\nb1\n"));
    m_desktop->openFileAnswers.enqueue(path);
    QTest::mouseClick(m->loadFileButton(), Qt::LeftButton);
    // Loading turns every text back into a row: categories by their star with code 2, and every
    // message ticked with code 1.
    QCOMPARE(m->model()->fileLines(), (QStringList{"*A\t2", "a1\t1", "a2\t1", "*B\t2", "b1\t1"}));
    // Row 0 is the *A category, and its column 1 background is this green.
    QCOMPARE(m->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(79, 255, 20));
    // Before the export the labels were 2, 3 and 2, so the one unticked message comes back ticked:
    // 3 checked of 3.
    QCOMPARE(counts(), (QStringList{"3", "3", "2"}));
}

void TestMessageEditorFiles::dialogsStartInDocumentsOrHome_data()
{
    QTest::addColumn<bool>("documents");
    QTest::newRow("Documents folder") << true;
    QTest::newRow("no Documents folder: home") << false;
}

void TestMessageEditorFiles::dialogsStartInDocumentsOrHome()
{
    QFETCH(bool, documents);
    open(kSmallFile);
    // The guard recreates Documents even when a check fails, so the folder is back for later
    // tests. mkpath also succeeds when the folder already exists.
    const auto restore = qScopeGuard([this] { QDir().mkpath(m_home.documentsDir()); });
    if (!documents)
        QVERIFY(QDir(m_home.documentsDir()).removeRecursively());
    // Neither dialog has a queued answer, so both are cancelled; only the folders they start in
    // are recorded.
    QTest::mouseClick(m->loadFileButton(), Qt::LeftButton);
    QTest::mouseClick(m->saveFileButton(), Qt::LeftButton);
    const QString folder = documents ? m_home.documentsDir() : m_home.path();
    QCOMPARE(m_desktop->dialogFolders, (QStringList{folder, folder}));
}

void TestMessageEditorFiles::saveFile_data()
{
    // clear empties the table first. name is the file picked in the save dialog. written is the
    // expected file contents, with "<missing>" where no file may exist. diskLeft caps the file
    // size.
    QTest::addColumn<bool>("clear");
    QTest::addColumn<QString>("name"); // empty: cancelled
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QStringList>("reported");
    QTest::addColumn<int>("diskLeft"); // bytes a file may have; -1 no limit

    QTest::newRow("empty table writes an empty file")
        << true << "empty.txt" << QByteArray() << QStringList{} << -1;
    // The export replaces old.txt's previous contents entirely.
    QTest::newRow("replaces an existing file")
        << false << "old.txt" << QByteArray("*A\na1\na2\n*B\nb1\n") << QStringList{} << -1;
    QTest::newRow("cancelled") << false << "" << QByteArray("<missing>") << QStringList{} << -1;
    QTest::newRow("folder missing") << false << "no/such/folder.txt" << QByteArray("<missing>")
                                    << QStringList{"Save unsuccessful!"} << -1;
    // The 8-byte cap is below the 15 bytes of the export, so the write fails and old.txt keeps its
    // previous contents.
    QTest::newRow("disk full keeps the existing file")
        << false << "old.txt" << QByteArray("previous contents\n") << QStringList{"Save unsuccessful!"} << 8;
}

void TestMessageEditorFiles::saveFile()
{
    QFETCH(bool, clear);
    QFETCH(QString, name);
    QFETCH(QByteArray, written);
    QFETCH(QStringList, reported);
    QFETCH(int, diskLeft);

    open(kSmallFile);
    if (clear)
        QTest::mouseClick(m->clearTableButton(), Qt::LeftButton);
    // A cancelled row still needs a path to check: none.txt, which nothing should create.
    const QString path = m_home.documentsDir() + "/" + (name.isEmpty() ? QString("none.txt") : name);
    // old.txt is written before every row, so the replace and disk-full rows have a file to
    // overwrite or keep.
    writeFile(m_home.documentsDir() + "/old.txt", "previous contents\n");
    if (!name.isEmpty())
        m_desktop->saveFileAnswers.enqueue(path);
    // Read now and compared at the end, to show that Save File never touches the program's own
    // message file.
    const QByteArray messageFile = readFile(MessageStore::filePath());
    {
        // The cap exists only for the click, so the checks below read files without it.
        std::optional<FileSizeLimit> full;
        if (diskLeft >= 0)
            full.emplace(rlim_t(diskLeft));
        QTest::mouseClick(m->saveFileButton(), Qt::LeftButton);
    }
    // Every row, the cancelled one too, asks the save dialog with this suggested name and starts
    // it in Documents.
    QCOMPARE(m_desktop->suggestedNames, QStringList{"Glimmerline Messages.txt"});
    QCOMPARE(m_desktop->dialogFolders, QStringList{m_home.documentsDir()});
    QCOMPARE(readFile(path), written);
    QCOMPARE(m_desktop->messages, reported);
    QCOMPARE(readFile(MessageStore::filePath()), messageFile);
}

void TestMessageEditorFiles::clearTable_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void TestMessageEditorFiles::clearTable()
{
    QFETCH(bool, ok);
    open(kSmallFile);
    const QStringList before = m->model()->fileLines();
    // The confirm dialog answers with ok; it is asked the same question whatever the answer.
    m_desktop->confirmAnswers.enqueue(ok);
    QTest::mouseClick(m->clearTableButton(), Qt::LeftButton);
    QCOMPARE(m_desktop->confirmations, QStringList{"Last chance - I'm going to clear the table!"});
    QCOMPARE(m->model()->fileLines(), ok ? QStringList() : before);
    // The small file's labels are 2 checked, 3 messages and 2 categories; a cleared table shows
    // three blank labels.
    QCOMPARE(counts(), ok ? (QStringList{"", "", ""}) : (QStringList{"2", "3", "2"}));
    if (!ok)
        return;
    // A table the user emptied is no file's rows: the default list, without a copy of the file.
    m->close();
    // Closing completes later, so this waits until the window keeper no longer holds the editor.
    QTRY_VERIFY(!windows().messageEditor());
    QCOMPARE(m_desktop->messages, QStringList{"There are no messages.  I am using the default messages."});
    QVERIFY(!QFile::exists(QFileInfo(MessageStore::filePath()).dir().filePath("glimmerlinem1-kept.txt")));
    // The default list is written on close: 30 rows, one line each.
    QCOMPARE(readFile(MessageStore::filePath()).count('\n'), 30);
}

void TestMessageEditorFiles::useDefaultList_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void TestMessageEditorFiles::useDefaultList()
{
    QFETCH(bool, ok);
    open(kSmallFile);
    // Read before the click, so the last check can show that the replacement changes only the
    // table in memory.
    const QByteArray file = readFile(MessageStore::filePath());
    const QStringList before = m->model()->fileLines();
    m_desktop->confirmAnswers.enqueue(ok);
    QTest::mouseClick(m->useDefaultListButton(), Qt::LeftButton);
    QCOMPARE(m_desktop->confirmations,
             QStringList{"Last chance - I'm going to replace the table with the default list!"});
    if (ok) {
        // The default list has 30 rows, 25 ticked messages and 5 categories, running from *Health
        // to You like to learn.
        QCOMPARE(m->model()->rowCount(), 30);
        QCOMPARE(m->model()->fileLines().first(), QString("*Health\t2"));
        QCOMPARE(m->model()->fileLines().last(), QString("You like to learn\t1"));
        QCOMPARE(counts(), (QStringList{"25", "25", "5"}));
    } else {
        QCOMPARE(m->model()->fileLines(), before);
        QCOMPARE(counts(), (QStringList{"2", "3", "2"}));
    }
    QCOMPARE(readFile(MessageStore::filePath()), file); // not saved
}

void TestMessageEditorFiles::resizesInHeightOnly()
{
    open(QByteArray());
    // The body's y offset is added to every expected height, so the sizes hold whatever sits above
    // the body.
    const int bar = m->body()->y();
    QCOMPARE(m->size(), QSize(320, 494 + bar));
    const QRect list = m->messageList()->geometry();
    const QRect button = m->useDefaultListButton()->geometry();
    QCOMPARE(list, QRect(18, 16, 282, 178));
    QCOMPARE(button, QRect(175, 458, 125, 20));

    // A width request is ignored and 600 stays 320. The extra 306 pixels of height (800 − 494) go
    // to the list, and the controls below it move down by the same 306.
    m->resize(600, 800 + bar);
    QCOMPARE(m->size(), QSize(320, 800 + bar));
    QCOMPARE(m->messageList()->geometry(), list.adjusted(0, 0, 0, 306));
    QCOMPARE(m->useDefaultListButton()->geometry(), button.translated(0, 306));
    QCOMPARE(m->checkedCount()->geometry(), QRect(228, 205 + 306, 72, 20));
    QCOMPARE(m->newRowField()->geometry(), QRect(18, 315 + 306, 282, 22));

    // A height below the opening size is raised back to 494 plus the offset, and the list returns
    // to its first geometry.
    m->resize(320, 100);
    QCOMPARE(m->size(), QSize(320, 494 + bar));
    QCOMPARE(m->messageList()->geometry(), list);
    // Height is capped: asking for 40000 gives 32000 plus the offset.
    m->resize(320, 40000);
    QCOMPARE(m->height(), 32000 + bar);
}

void TestMessageEditorFiles::whatTheUserSees_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<int>("height");
    // Each layout check gets two rows: one at the opening size, where height 0 means no resize,
    // and one made 800 tall.
    for (const LayoutChecks::Check& check : LayoutChecks::all()) {
        QTest::newRow(check.name) << QString(check.name) << 0;
        QTest::addRow("%s, made taller", check.name) << QString(check.name) << 800;
    }
}

void TestMessageEditorFiles::whatTheUserSees()
{
    QFETCH(QString, check);
    QFETCH(int, height);
    open(kSmallFile);
    if (height)
        m->resize(m->width(), height);
    // run performs the named check on the open window, and verify turns its result into test
    // failures.
    LayoutChecks::verify(LayoutChecks::run(check, m));
}

void TestMessageEditorFiles::closeRules_data()
{
    // file is what the window opens over, shown is the boxes expected on close, and flashed is the
    // published texts expected. rows is the line count of the message file after closing.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("flashed");
    QTest::addColumn<int>("rows");

    // x has code 3 and so no check box, which makes a1 the first message and the one ticked.
    QTest::newRow("all unticked: the first message is ticked")
        << QByteArray("*A\t2\nx\t3\na1\t1\na2\t1\n*B\t2\nb1\t1\n")
        << QStringList{"You must have at least one checked message!  I will check the first message in the "
                       "list!"}
        << QStringList{"a1"} << 6;
    // The file's rows are the user's: kept beside it before the default list replaces them.
    QTest::newRow("only categories: the default list")
        << QByteArray("*A\t2\n*B\t2\n")
        << QStringList{"There are no messages.  I am using the default messages.  Your message file was kept "
                       "as "
                       "\"%kept\"."}
        << QStringList{} << 30;
}

// After unticking every category, the window is closed. The test then checks the close-rule box,
// the kept copy, the saved file's lines and what is flashed.
void TestMessageEditorFiles::closeRules()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, flashed);
    QFETCH(int, rows);

    open(file);
    // Untick everything through the list itself (Shift-double-click on each category).
    m_desktop->keys.shift = true;
    // Only the highlighted rows, the categories, are double-clicked. Afterwards the checked label
    // is empty and nothing is published yet.
    for (int i = 0; i < m->model()->rowCount(); ++i)
        if (m->model()->row(i).highlight)
            QTest::mouseDClick(m->messageList()->viewport(), Qt::LeftButton, {}, cellCentre(i, 1));
    QCOMPARE(m->checkedCount()->text(), QString());
    QVERIFY(flashTexts().isEmpty());

    m->close();
    QTRY_VERIFY(!windows().messageEditor());
    const QString kept = QFileInfo(MessageStore::filePath()).dir().filePath("glimmerlinem1-kept.txt");
    for (QString& text : shown)
        text.replace("%kept", QDir::toNativeSeparators(kept));
    QCOMPARE(m_desktop->messages, shown);
    // A kept copy holding the file's bytes exists only in the default-list row, where flashed is
    // empty. The other row leaves none.
    QCOMPARE(readFile(kept), flashed.isEmpty() ? file : QByteArray("<missing>"));
    const QStringList lines =
        QString::fromUtf8(readFile(MessageStore::filePath())).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), rows);
    if (!flashed.isEmpty()) {
        // Of the six lines only a1 ends in tab 1, so the close rule ticked that row alone.
        QCOMPARE(lines.filter(QRegularExpression("\t1$")), QStringList{"a1\t1"});
        QCOMPARE(flashTexts(), flashed);
    } else {
        // The default list publishes its 25 messages.
        QCOMPARE(flashTexts().size(), 25);
    }
    // In both rows, closing leaves the next-flash timer running.
    QVERIFY(m_program.scheduler().nextFlashTimer().isActive());
}

void TestMessageEditorFiles::showMessagesSuspendsFlashingUntilClose()
{
    writeFile(MessageStore::filePath(), kSmallFile);
    ControlPanel* panel = m_program.openPanel();
    FlashScheduler& scheduler = m_program.scheduler();
    // Flashing runs before the window opens, so the check below shows that opening the window
    // stopped the timer.
    scheduler.resume();
    panel->showMessageEditor();
    m = windows().messageEditor();
    QVERIFY(m && m->isVisible());
    // The editor opens at this fixed position on screen.
    QCOMPARE(m->geometry().topLeft(), QPoint(370, 47));
    QVERIFY(!scheduler.nextFlashTimer().isActive());

    const QStringList published = flashTexts();
    QTest::keyClicks(m->newRowField(), "added");
    // Return in the new-row field adds "added" to the table, but it is not published yet.
    QTest::keyClick(m->newRowField(), Qt::Key_Return);
    QCOMPARE(flashTexts(), published); // not before the window closes
    m->close();
    QTRY_VERIFY(!windows().messageEditor());
    QVERIFY(scheduler.nextFlashTimer().isActive());
    // On close the flashes resume, with the new text after the small file's two ticked messages.
    QCOMPARE(flashTexts(), (QStringList{"a1", "b1", "added"}));
    // The next opening reloads what was saved.
    m_program.messages().clear();
    QCOMPARE(windows().openMessageEditor()->model()->texts().last(), QString("added"));
}

QTEST_MAIN(TestMessageEditorFiles)
#include "test_messageeditor_files.moc"
