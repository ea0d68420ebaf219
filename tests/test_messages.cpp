/*
 * Tests the message table and its file at two levels. The row parser, the round trip through
 * MessageFile and MessageTableModel, and the close decision are checked without any window. The
 * other tests open the maintenance window through the program fixture. They check what closing or
 * saving writes to the message file, what the flash cycle is given and which message boxes the
 * scripted desktop records. init builds a fresh program with empty settings before every test, and
 * cleanup tears it down. Some tests replace the file or its folder, or cap the file size, to check
 * that failures are reported once and the existing file stays as it was.
 */
#include "app/App.h"
#include "base/TextFile.h"
#include "flash/FlashScheduler.h"
#include "messages/DefaultList.h"
#include "messages/MessageFile.h"
#include "messages/MessageStore.h"
#include "messages/MessageTableModel.h"
#include "settings/Settings.h"
#include "support/ProgramFixture.h"
#include "support/ScriptedServices.h"
#include "support/TestEnv.h"
#include "ui/ControlPanel.h"
#include "ui/MessageEditor.h"
#include "ui/WindowKeeper.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QtTest>

// What a row shows of itself: its text, its code in the file, its check box and its highlight.
struct RowFacts {
    // The row's text, without the tab and code.
    QString text;
    // The code as the row reports it. Categories report 2, and other rows report what followed the
    // tab.
    QString code;
    bool box = false;
    bool highlight = false;
    RowFacts(const QString& t, const QString& c, bool b, bool h) : text(t), code(c), box(b), highlight(h) {}
    // Builds the facts from a parsed row, so tests compare four plain values rather than the row
    // itself.
    explicit RowFacts(const MessageRow& r) : RowFacts(r.text, r.code(), r.hasCheckBox(), r.highlight) {}
    RowFacts() = default;
    // Defaulted equality compares all four members; QCOMPARE relies on it.
    bool operator==(const RowFacts&) const = default;
};
// Registered so RowFacts can be a QTest data column.
Q_DECLARE_METATYPE(RowFacts)

namespace QTest {
// Prints a row in failure output as [text|code|box|hl]. qstrdup is used because QTest deletes the
// string it is given.
template <> char* toString(const RowFacts& r)
{
    return qstrdup(QStringLiteral("[%1|%2|box %3|hl %4]")
                       .arg(r.text, r.code)
                       .arg(r.box)
                       .arg(r.highlight)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

// Close-rule box texts, compared literally with what the scripted desktop records.
static const QString kBoxOneChecked = QStringLiteral(
    "You must have at least one checked message!  I will check the first message in the list!");
static const QString kBoxNoMessages =
    QStringLiteral("There are no messages.  I am using the default messages.");

class TestMessages : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fileLine_data();
    void fileLine();
    void fileRoundTrip_data();
    void fileRoundTrip();
    void closeFix_data();
    void closeFix();
    void firstRunWritesDefaultList();
    void readsAndWritesBackByteExact();
    void emptyLinesAreSkipped();
    void editedTextKeepsKindUntilReload();
    void closeRules_data();
    void closeRules();
    void tickingWaitsForSave();
    void countsFormatting();
    void saveFailureReportedOnceOldFileKept();
    void fullDiskKeepsOldFileAndSaysSo();
    void unreadableFileIsReportedAndNeverReplaced_data();
    void unreadableFileIsReportedAndNeverReplaced();
    void editsAreWrittenBeforeTheWindowCloses();

private:
    static void writeFile(const QByteArray& bytes);
    static QByteArray readFile();
    // Dialogs::instance() is the scripted services here, so the tests can read their recorded
    // boxes and queues.
    ScriptedServices& desktop() { return static_cast<ScriptedServices&>(Dialogs::instance()); }
    MessageStore& messages() { return m_program.messages(); }
    QStringList flashTexts() { return messages().flashTexts(); }
    // The maintenance window as the program opens it: over the message file as it is now.
    MessageEditor* openEditor() { return m_program.windows().openMessageEditor(); }
    // No window at all: the table's rules work without one.
    static bool noWindow() { return QApplication::topLevelWidgets().isEmpty(); }
    // Declared before m_program, so the temporary home is built before the program and destroyed
    // after it.
    TestHome m_home;
    ProgramFixture m_program;
};

void TestMessages::init()
{
    m_program.setup();
    // Empty settings, so no test sees values left by another.
    m_program.application().settings().setValues({});
}

void TestMessages::cleanup()
{
    m_program.teardown();
}

void TestMessages::writeFile(const QByteArray& bytes)
{
    ::writeFile(MessageStore::filePath(), bytes);
}

QByteArray TestMessages::readFile()
{
    return ::readFile(MessageStore::filePath());
}

void TestMessages::fileLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<RowFacts>("row");

    // Every category row reports code 2, whatever followed its tab in the file, or with no tab at
    // all.
    const QString cat = QStringLiteral("2");
    QTest::newRow("category") << "*Health\t2" << RowFacts{"*Health", cat, false, true};
    QTest::newRow("category, anything after its tab")
        << "*Health\t0\tx" << RowFacts{"*Health", cat, false, true};
    QTest::newRow("category without tab") << "*Health" << RowFacts{"*Health", cat, false, true};
    // Only an exact code 1 or 0 gives a check box. Anything else, ' 1' or a 2 without a star
    // included, is kept as written with no box.
    QTest::newRow("checked") << "You feel strong\t1" << RowFacts{"You feel strong", "1", true, false};
    QTest::newRow("unchecked") << "You feel strong\t0" << RowFacts{"You feel strong", "0", true, false};
    // No tab gives an empty code and no box.
    QTest::newRow("no tab") << "You feel strong" << RowFacts{"You feel strong", "", false, false};
    QTest::newRow("code 2 without star") << "Odd\t2" << RowFacts{"Odd", "2", false, false};
    QTest::newRow("other code") << "Odd\tyes" << RowFacts{"Odd", "yes", false, false};
    // Only two fields are kept; whatever follows a second tab is dropped.
    QTest::newRow("third field dropped") << "A\t1\tB" << RowFacts{"A", "1", true, false};
    QTest::newRow("empty text") << "\t1" << RowFacts{"", "1", true, false};
    QTest::newRow("code with spaces is not 1") << "A\t 1" << RowFacts{"A", " 1", false, false};
    QTest::newRow("non-ASCII") << QStringLiteral("Ты сильный 🙂\t1")
                               << RowFacts{QStringLiteral("Ты сильный 🙂"), "1", true, false};
}

void TestMessages::fileLine()
{
    QFETCH(QString, line);
    QFETCH(RowFacts, row);
    QCOMPARE(RowFacts(MessageRow::fromFileLine(line)), row);
}

// The message file through the table alone, without a window: read, counted, written back.
void TestMessages::fileRoundTrip_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<qint64>>("counts"); // checked, messages, categories
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QStringList>("flashed");
    // Malformed lines survive unchanged, except that a line without a tab gains one.
    QTest::newRow("malformed lines")
        << QByteArray("Above\t1\n*Cat\t2\nA\t1\nB\t0\nNoTab\nOdd\t2\nWeird\tx\n\t1\n")
        << QList<qint64>{3, 4, 2}
        << QByteArray("Above\t1\n*Cat\t2\nA\t1\nB\t0\nNoTab\t\nOdd\t2\nWeird\tx\n\t1\n")
        << QStringList{"Above", "A", ""};
    // An editor's blank lines and line ends: every row after them is still read.
    QTest::newRow("empty lines are skipped")
        << QByteArray("\xEF\xBB\xBF*Cat\t2\r\nA\t1\rB\t0\n\nNot lost\t1\r\r\n\r\n*Two\t2\n\n")
        << QList<qint64>{2, 3, 2} << QByteArray("*Cat\t2\nA\t1\nB\t0\nNot lost\t1\n*Two\t2\n")
        << QStringList{"A", "Not lost"};
    // The file's own mark is skipped; a second one is the first text's, and stays through every save.
    QTest::newRow("two byte-order marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                        "A\t1\n")
                                          << QList<qint64>{1, 1, 0}
                                          << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                        "A\t1\n")
                                          << QStringList{QStringLiteral("\uFEFFA")};
}

void TestMessages::fileRoundTrip()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<qint64>, counts);
    QFETCH(QByteArray, written);
    QFETCH(QStringList, flashed);
    const QString path = m_home.path() + QStringLiteral("/roundtrip.txt");
    ::writeFile(path, file);
    QStringList lines;
    // readLines fills lines and reports whether the file could be read.
    QVERIFY(TextFile::readLines(path, lines));
    MessageTableModel model;
    // Each line is parsed as the fileLine rows above show.
    model.setRows(MessageFile::rowsFromFileLines(lines));
    const MessageCounts c = model.counts();
    QCOMPARE((QList<qint64>{c.checked, c.messages, c.categories}), counts);
    QCOMPARE(model.checkedTexts(), flashed);
    // Written back through fileLines, the table's own text-tab-code form.
    QVERIFY(TextFile::writeLines(path, model.fileLines()));
    QCOMPARE(::readFile(path), written);
    // The whole round trip ran without opening any widget.
    QVERIFY(noWindow());
}

void TestMessages::closeFix_data()
{
    QTest::addColumn<QByteArray>("file");
    // fix is the close decision as an int. first is the index firstMessage returns, or -1 where no
    // row has a box.
    QTest::addColumn<int>("fix");
    QTest::addColumn<int>("first");
    // Index 1 is A, the first row with a box, even though B is the ticked one.
    QTest::newRow("fine") << QByteArray("*C\t2\nA\t0\nB\t1\n") << int(MessageFile::CloseFix::None) << 1;
    // X has no tab and so no box, which makes A at index 2 the first message.
    QTest::newRow("none checked") << QByteArray("*C\t2\nX\nA\t0\nB\t0\n")
                                  << int(MessageFile::CloseFix::CheckFirstMessage) << 2;
    QTest::newRow("only categories") << QByteArray("*C\t2\n*D\t2\n")
                                     << int(MessageFile::CloseFix::UseDefaultList) << -1;
    // Rows without boxes count as no messages, so the default list is chosen, just as with
    // categories alone.
    QTest::newRow("rows without check boxes only")
        << QByteArray("X\nY\t7\n") << int(MessageFile::CloseFix::UseDefaultList) << -1;
    QTest::newRow("empty") << QByteArray() << int(MessageFile::CloseFix::UseDefaultList) << -1;
}

void TestMessages::closeFix()
{
    QFETCH(QByteArray, file);
    QFETCH(int, fix);
    QFETCH(int, first);
    MessageTableModel model;
    // splitLines turns the bytes into lines without touching the disk.
    model.setRows(MessageFile::rowsFromFileLines(TextFile::splitLines(file)));
    QCOMPARE(int(MessageFile::closeFix(model.counts())), fix);
    QCOMPARE(MessageFile::firstMessage(model.rows()), first);
    QVERIFY(noWindow());
}

void TestMessages::firstRunWritesDefaultList()
{
    // No message file exists yet, so opening the editor writes the default list to it.
    MessageEditor* m = openEditor();
    QCOMPARE(m->model()->rowCount(), 30);

    QStringList expected;
    // Each default text gets tab 2 if it starts with a star and tab 1 otherwise: the exact form
    // the file must have.
    for (const QString& text : defaultMessageList())
        expected << text +
                        (text.startsWith(QLatin1Char('*')) ? QStringLiteral("\t2") : QStringLiteral("\t1"));
    QCOMPARE(readFile(), (expected.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    QCOMPARE(expected.first(), QStringLiteral("*Health\t2"));
    QCOMPARE(expected.last(), QStringLiteral("You like to learn\t1"));

    QCOMPARE(flashTexts().size(), 25);
    QCOMPARE(flashTexts().first(), QStringLiteral("You feel strong"));
    QCOMPARE(m->checkedCount()->text(), QStringLiteral("25"));
    QCOMPARE(m->messageCount()->text(), QStringLiteral("25"));
    QCOMPARE(m->categoryCount()->text(), QStringLiteral("5"));
    // The scheduler gets the same 25 texts the store publishes.
    QCOMPARE(m_program.scheduler().messages(), flashTexts());
    // A first run shows no message box.
    QVERIFY(desktop().messages.isEmpty());
}

void TestMessages::readsAndWritesBackByteExact()
{
    // Malformed lines survive a load and a save unchanged, except that a line without a tab gains one.
    const QByteArray file = "Above\t1\n*Cat\t2\nA\t1\nB\t0\nNoTab\nOdd\t2\nWeird\tx\n\t1\n";
    writeFile(file);
    MessageEditor* m = openEditor();
    QCOMPARE(m->checkedCount()->text(), QStringLiteral("3"));
    QCOMPARE(m->messageCount()->text(), QStringLiteral("4"));
    QCOMPARE(m->categoryCount()->text(), QStringLiteral("2"));
    // Closing saves. No close rule applies to this file, so no box appears.
    m->close();
    QVERIFY(desktop().messages.isEmpty());
    QCOMPARE(readFile(), QByteArray("Above\t1\n*Cat\t2\nA\t1\nB\t0\nNoTab\t\nOdd\t2\nWeird\tx\n\t1\n"));
    QCOMPARE(flashTexts(), (QStringList{"Above", "A", ""}));
}

void TestMessages::emptyLinesAreSkipped()
{
    // A mark, CR LF, a lone CR and a blank line in one file: 4 rows. Closing writes them back with
    // LF ends and no mark.
    writeFile("\xEF\xBB\xBF*Cat\t2\r\nA\t1\rB\t0\n\nNot lost\t1\n");
    MessageEditor* m = openEditor();
    QCOMPARE(m->model()->rowCount(), 4);
    m->close();
    QCOMPARE(readFile(), QByteArray("*Cat\t2\nA\t1\nB\t0\nNot lost\t1\n"));
}

void TestMessages::editedTextKeepsKindUntilReload()
{
    writeFile("*Cat\t2\nA\t1\nB\t1\n");
    MessageEditor* m = openEditor();
    // A star typed into a message row keeps it a ticked message with code 1, and the category
    // label stays at 1.
    m->model()->setText(1, QStringLiteral("*Now a category?"));
    QCOMPARE(RowFacts(m->model()->row(1)), (RowFacts{"*Now a category?", "1", true, false}));
    QCOMPARE(m->categoryCount()->text(), QStringLiteral("1"));
    m->close();
    // After closing it is still published as a message.
    QCOMPARE(flashTexts(), (QStringList{"*Now a category?", "B"}));

    m = openEditor();
    // Reopening parses the saved line, and its star now makes it a category, so the category label
    // becomes 2.
    QCOMPARE(m->model()->row(1), MessageRow::category(QStringLiteral("*Now a category?")));
    QCOMPARE(m->categoryCount()->text(), QStringLiteral("2"));
}

void TestMessages::closeRules_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QByteArray>("saved"); // empty: the default list

    // The file already has a ticked message, so no box appears and the file is saved unchanged.
    QTest::newRow("fine") << QByteArray("*C\t2\nA\t0\nB\t1\n") << QStringList{}
                          << QByteArray("*C\t2\nA\t0\nB\t1\n");
    // X gains a tab on saving, and A, the first row with a box, is ticked.
    QTest::newRow("none checked: first message ticked")
        << QByteArray("*C\t2\nX\nA\t0\nB\t0\n") << QStringList{kBoxOneChecked}
        << QByteArray("*C\t2\nX\t\nA\t1\nB\t0\n");
    // The file's rows are still the user's: kept beside it ("%kept") before the default list replaces them.
    const QString kept = kBoxNoMessages + QStringLiteral("  Your message file was kept as \"%kept\".");
    QTest::newRow("only categories") << QByteArray("*C\t2\n*D\t2\n") << QStringList{kept} << QByteArray();
    QTest::newRow("rows without check boxes only")
        << QByteArray("X\nY\t7\n") << QStringList{kept} << QByteArray();
    // The control panel, opened over the loaded table, first finds it empty.
    QTest::newRow("empty file") << QByteArray("")
                                << QStringList{QStringLiteral(
                                                   "There are no messages loaded.  I will open the Message "
                                                   "Maintenance window so that you can add messages."),
                                               kBoxNoMessages}
                                << QByteArray();
}

void TestMessages::closeRules()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, boxes);
    QFETCH(QByteArray, saved);

    writeFile(file);
    m_program.openPanel(); // opens first and finds the table as the file has it
    // Stopped so that the running timer checked at the end is shown to come from the close.
    m_program.scheduler().stop();
    openEditor()->close();

    const QString kept = QFileInfo(MessageStore::filePath()).dir().filePath("glimmerlinem1-kept.txt");
    for (QString& box : boxes)
        box.replace("%kept", QDir::toNativeSeparators(kept));
    QCOMPARE(desktop().messages, boxes);
    // A kept copy holding the file's original bytes exists exactly when a box names it.
    QCOMPARE(::readFile(kept), boxes.join('\n').contains(kept) ? file : QByteArray("<missing>"));
    // An empty saved column stands for the default list, rebuilt here in the file's form.
    if (saved.isEmpty()) {
        QByteArray defaults;
        for (const QString& text : defaultMessageList())
            defaults += (text + (text.startsWith(QLatin1Char('*')) ? "\t2\n" : "\t1\n")).toUtf8();
        saved = defaults;
    }
    QCOMPARE(readFile(), saved);
    QVERIFY(m_program.scheduler().nextFlashTimer().isActive());
    // Each line ending in tab 1 is one published text, so the two counts must match.
    QCOMPARE(flashTexts().size(), saved.count("\t1\n"));
    QCOMPARE(m_program.scheduler().messages(), flashTexts());
}

void TestMessages::tickingWaitsForSave()
{
    writeFile("A\t1\nB\t0\n");
    MessageEditor* m = openEditor();
    // Counts each time the store publishes its flash texts.
    QSignalSpy published(&messages(), &MessageStore::flashTextsChanged);
    QCOMPARE(flashTexts(), QStringList{});
    // Ticking B through the model changes its code at once, but neither the file nor the published
    // texts change.
    m->model()->setData(m->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(m->model()->row(1).code(), QStringLiteral("1"));
    QCOMPARE(readFile(), QByteArray("A\t1\nB\t0\n"));
    QCOMPARE(flashTexts(), QStringList{});
    QCOMPARE(published.size(), 0);
    // Only save writes the file and publishes, once, both ticked texts.
    messages().save();
    QCOMPARE(flashTexts(), (QStringList{"A", "B"}));
    QCOMPARE(published.size(), 1);
    QCOMPARE(readFile(), QByteArray("A\t1\nB\t1\n"));
}

void TestMessages::countsFormatting()
{
    // Thousands are grouped with the locale's separator; zero is an empty label.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QByteArray file = "*C\t2\n";
    for (int i = 0; i < 1234; ++i)
        file += "M\t0\n";
    writeFile(file);
    MessageEditor* m = openEditor();
    // Back to C for later tests. The labels were already formatted, so they keep the German form.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(m->checkedCount()->text(), QString());
    QCOMPARE(m->messageCount()->text(), QStringLiteral("1.234"));
    QCOMPARE(m->categoryCount()->text(), QStringLiteral("1"));
}

void TestMessages::saveFailureReportedOnceOldFileKept()
{
    writeFile("A\t1\n");
    // Loaded without a window; B is then appended in memory only.
    messages().load();
    messages().model()->appendRow(MessageRow::message(QStringLiteral("B")));
    // A directory where the save's temporary file must go makes every save fail, even as root.
    const QString folder = QFileInfo(MessageStore::filePath()).absolutePath();
    const QString moved = folder + QStringLiteral(".moved");
    QVERIFY(QDir().rename(folder, moved));
    QFile blocker(folder);
    // An empty file with the folder's name now stands where the folder was.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Two failed saves give one message: the failure is reported once.
    messages().save();
    messages().save();
    QCOMPARE(desktop().messages.size(), 1);
    // No file is where the save went (the folder is a file now): no previous file to speak of.
    QCOMPARE(desktop().messages.first(),
             QStringLiteral("The messages could not be saved to \"%1\": Not a directory.")
                 .arg(QDir::toNativeSeparators(MessageStore::filePath())));
    // The flash cycle still gets the table in memory.
    QCOMPARE(flashTexts(), (QStringList{"A", "B"}));

    // The folder returns with the old contents intact, and the next save then writes B, ticked.
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().rename(moved, folder));
    QCOMPARE(readFile(), QByteArray("A\t1\n"));
    messages().save();
    QCOMPARE(readFile(), QByteArray("A\t1\nB\t1\n"));
    QVERIFY(noWindow());
}

void TestMessages::fullDiskKeepsOldFileAndSaysSo()
{
    writeFile("A\t1\n");
    messages().load();
    messages().model()->appendRow(MessageRow::message(QStringLiteral("B")));
    {
        // The 4-byte cap is below the 8 bytes of the new contents, so the write fails. The scope
        // lifts the cap before the file is read.
        FileSizeLimit full(4);
        messages().save();
    }
    QCOMPARE(readFile(), QByteArray("A\t1\n"));
    QCOMPARE(desktop().messages.size(), 1);
    QVERIFY(desktop().messages.first().startsWith(QStringLiteral("The messages could not be saved to \"")));
    // Here a previous file exists, so the message says it was kept.
    QVERIFY(desktop().messages.first().endsWith(QStringLiteral("The previous file was kept.")));
    QCOMPARE(flashTexts(), (QStringList{"A", "B"}));
}

void TestMessages::unreadableFileIsReportedAndNeverReplaced_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << int(HostileFile::Folder) << "It is not a regular file";
    QTest::newRow("pipe") << int(HostileFile::Pipe) << "It is not a regular file";
    QTest::newRow("link to /dev/zero") << int(HostileFile::LinkToZero) << "It is not a regular file";
    QTest::newRow("link to /dev/urandom") << int(HostileFile::LinkToRandom) << "It is not a regular file";
    QTest::newRow("too large") << int(HostileFile::TooLarge) << "It is larger than 8 MB";
}

void TestMessages::unreadableFileIsReportedAndNeverReplaced()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);
    // The message file's own path is made into the given kind: folder, pipe, device link or
    // oversized file.
    makeHostileFile(MessageStore::filePath(), HostileFile(kind), MessageStore::kMaxFileBytes + 1);
    // Taken before the open so the later comparison shows the open and close left the path as it
    // was.
    const QString before = fileFingerprint(MessageStore::filePath());
    MessageEditor* m = openEditor();
    QCOMPARE(
        desktop().messages,
        QStringList{QStringLiteral("The messages could not be read from \"%1\": %2. The default messages "
                                   "are used for now, and that file will not be changed.")
                        .arg(QDir::toNativeSeparators(MessageStore::filePath()), reason)});
    // The 30-row default list is used in memory instead.
    QCOMPARE(m->model()->rowCount(), 30);
    m->close();
    QCOMPARE(flashTexts().size(), 25);
    QCOMPARE(fileFingerprint(MessageStore::filePath()), before);

    // Whatever becomes of the file meanwhile, this run never writes over it.
    QVERIFY(QFile::remove(MessageStore::filePath()) || QDir().rmdir(MessageStore::filePath()));
    writeFile("Mine\t1\n");
    m = openEditor();
    m->close();
    // The new file has a ticked message, so no default-list box appears, and closing writes it
    // back unchanged.
    QVERIFY(!desktop().messages.contains(kBoxNoMessages));
    QCOMPARE(readFile(), QByteArray("Mine\t1\n"));
    // The only box is the read failure from the first open.
    QCOMPARE(desktop().messages.size(), 1); // reported once per run
}

// A session that ends without closing the maintenance window (the display gone) keeps its edits:
// they are written once they settle; the close rules and the flashes wait for the closing.
void TestMessages::editsAreWrittenBeforeTheWindowCloses()
{
    writeFile("A\t1\n");
    MessageEditor* m = openEditor();
    QVERIFY(!messages().editTimer().isActive()); // loading is no edit
    m->model()->appendRow(MessageRow::message(QStringLiteral("B")));
    m->model()->setState(0, RowState::Unchecked);
    // Appending and unticking start the edit timer, and the file is unchanged until it fires.
    QVERIFY(messages().editTimer().isActive());
    QCOMPARE(readFile(), QByteArray("A\t1\n"));
    // QTRY_COMPARE waits for the timer's write: A unticked and B ticked.
    QTRY_COMPARE(readFile(), QByteArray("A\t0\nB\t1\n"));
    // The window is still open and no close-rule box appeared, so this write did not come from
    // closing.
    QVERIFY(m->isVisible());
    QVERIFY(!messages().editTimer().isActive());
    QVERIFY(desktop().messages.isEmpty());
}

QTEST_MAIN(TestMessages)
#include "test_messages.moc"
