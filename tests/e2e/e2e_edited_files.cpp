// e2e: wm
#include "ProgramUnderTest.h"

#include "messages/DefaultList.h"

#include <QtTest>

// The message file as another editor leaves it, and its folder removed while the program runs: the
// user's rows are never lost.
class E2eEditedFiles : public QObject {
    Q_OBJECT
private slots:
    void startsOverAnEditorsFile_data();
    void startsOverAnEditorsFile();
    void keepsAFileOfRowsWithoutMessages();
    void quitAfterTheFolderIsRemovedWritesTheTable();
};

static const QString kMessages = QStringLiteral("glimmerlinem1.txt");
static const QString kKept = QStringLiteral("glimmerlinem1-kept.txt");

// Answers each message box of the start-up with Return until the control panel shows; how many
// boxes there were, or -1 without a control panel.
static int boxesBeforeThePanel()
{
    int boxes = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        for (const QString& id : programWindows()) {
            if (!isDialog(id))
                return boxes;
            ++boxes;
            x11(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
            x11(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
            QElapsedTimer gone;
            gone.start();
            while (programWindows().contains(id) && gone.elapsed() < 5000)
                QThread::msleep(50);
        }
        QThread::msleep(100);
    }
    return -1;
}

static QByteArray utf16LittleEndian(const QString& text)
{
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

static QByteArray defaultFile()
{
    QByteArray bytes;
    for (const QString& text : defaultMessageList())
        bytes += (text + (text.startsWith(QLatin1Char('*')) ? "\t2\n" : "\t1\n")).toUtf8();
    return bytes;
}

void E2eEditedFiles::startsOverAnEditorsFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<int>("boxes");
    QTest::newRow("blank line between categories")
        << QByteArray("*Mine\t2\nFirst\t1\n\n*Second\t2\nKept\t1\nAlso kept\t0\n")
        << QByteArray("*Mine\t2\nFirst\t1\n*Second\t2\nKept\t1\nAlso kept\t0\n") << 0;
    QTest::newRow("CR CR LF") << QByteArray("*Mine\t2\r\r\nFirst\t1\r\r\nSecond\t0\r\r\n")
                              << QByteArray("*Mine\t2\nFirst\t1\nSecond\t0\n") << 0;
    QTest::newRow("UTF-16, a Windows editor's Unicode")
        << utf16LittleEndian(QStringLiteral("*Mine\t2\r\nCafé au lait\t1\r\nΩμέγα\t0\r\n"))
        << QByteArray("*Mine\t2\nCaf\xC3\xA9 au lait\t1\n\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1\t0\n") << 1;
    QTest::newRow("Windows-1252 from an older tool")
        << QByteArray("*Mine\t2\r\nCaf\xE9\t1\r\n\x93Quoted\x94 \x80\t0\r\n")
        << QByteArray("*Mine\t2\nCaf\xC3\xA9\t1\n\xE2\x80\x9CQuoted\xE2\x80\x9D \xE2\x82\xAC\t0\n") << 1;
}

void E2eEditedFiles::startsOverAnEditorsFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    QFETCH(int, boxes);
    ProgramUnderTest program;
    program.write(kMessages, file);
    program.start();
    // A file read as other text than UTF-8 is said once; the rest needs no word.
    QCOMPARE(boxesBeforeThePanel(), boxes);
    QCOMPARE(program.read(kMessages), saved); // saved at start-up, as UTF-8
    QVERIFY(program.terminate());
    QCOMPARE(program.read(kMessages), saved);
}

void E2eEditedFiles::keepsAFileOfRowsWithoutMessages()
{
    // Lines without a tab and categories only: no message to flash, but the user's words all the same.
    const QByteArray file("*Mine\t2\nTyped without a tab\nAnother one\n");
    ProgramUnderTest program;
    program.write(kMessages, file);
    program.start();
    QCOMPARE(boxesBeforeThePanel(), 1); // "There are no messages..."
    QCOMPARE(program.read(kMessages), defaultFile());
    QCOMPARE(program.read(kKept), file);
    QVERIFY(program.terminate());
    QCOMPARE(program.read(kKept), file);
}

void E2eEditedFiles::quitAfterTheFolderIsRemovedWritesTheTable()
{
    const QByteArray file("*Mine\t2\nStill here\t1\nAnd this\t0\n");
    ProgramUnderTest program;
    program.write(kMessages, file);
    program.start();
    QCOMPARE(boxesBeforeThePanel(), 0);
    // A clean-up tool takes the settings folder; the program then ends as a session's end ends it.
    QVERIFY(QDir(program.configDir()).removeRecursively());
    QVERIFY(program.terminate());
    QCOMPARE(program.read(kMessages), file);
}

QTEST_GUILESS_MAIN(E2eEditedFiles)
#include "e2e_edited_files.moc"
