/*
 * Tests the base helpers. These read a number from the start of a text, group counts with the
 * locale's separator, and decode and split text files in UTF-8, UTF-16 and Windows-1252. They
 * write lines so that an unfinished write keeps the old file, and refuse pipes, devices, folders
 * and oversized files. The rest flatten text into one line or field, draw random numbers in a
 * range and drop relative XDG base-directory variables. File tests work inside one temporary
 * folder held by the test object, with TestEnv helpers building hostile files and capping file
 * sizes.
 */
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/Random.h"
#include "base/TextFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Registered so that the expected encoding can be a data column and be compared by QCOMPARE.
Q_DECLARE_METATYPE(TextFile::Encoding)

class TestBase : public QObject {
    Q_OBJECT
private slots:
    void leadingNumbers_data();
    void leadingNumbers();
    void formatCount_data();
    void formatCount();
    void readLines_data();
    void readLines();
    void readLinesMissingFile();
    void writeLinesReplacesAtomically();
    void writeLinesIntoMissingFolderFails();
    void writeLinesThatCannotFinishKeepOldFile_data();
    void writeLinesThatCannotFinishKeepOldFile();
    void oneFieldHasNoBreaks_data();
    void oneFieldHasNoBreaks();
    void largeAndInvalidFilesLoad();
    void readFileRefusesAnythingButARegularFile_data();
    void readFileRefusesAnythingButARegularFile();
    void readFileSizeLimit();
    void writeLinesNeverReplacesAPipe();
    void leadingByteOrderMarkSurvivesRoundTrip();
    void randomInRange();
    void relativeBaseDirectoriesAreIgnored_data();
    void relativeBaseDirectoriesAreIgnored();

private:
    QTemporaryDir m_dir;
};

void TestBase::leadingNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "20" << 20.0;
    QTest::newRow("fraction") << "2.5" << 2.5;
    QTest::newRow("leading blank") << " 40" << 40.0;
    QTest::newRow("leading tab") << "\t7x" << 7.0;
    QTest::newRow("sign") << "-12abc" << -12.0;
    QTest::newRow("plus") << "+3" << 3.0;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    // Without digits after it, the e is not part of the number, so "5e" stops at 5.
    QTest::newRow("bare e") << "5e" << 5.0;
    QTest::newRow("text") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("lone sign") << "-" << 0.0;
    // The comma ends the number, so only the first of two comma-separated values is read.
    QTest::newRow("comma stops") << "120,40" << 120.0;
    QTest::newRow("leading dot") << ".5" << 0.5;
    // A value out of double range counts as no number at all, giving 0 and, below, not found; NaN
    // is treated the same way.
    QTest::newRow("huge") << "1e999" << 0.0;
    QTest::newRow("zero") << "0" << 0.0;
    QTest::newRow("NaN") << "NaN" << 0.0;
}

void TestBase::leadingNumbers()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(leadingNumber(text), value);
    // The integer form truncates the same value, so "2.5" gives 2 and "-12abc" gives -12.
    QCOMPARE(leadingInt(text), int(value));
    // Only a text that starts with a number has one: "0" does, "abc" does not.
    const bool found = value != 0.0 || text == QLatin1String("0");
    QCOMPARE(findLeadingNumber(text).has_value(), found);
    QCOMPARE(findLeadingInt(text).has_value(), found);
}

void TestBase::formatCount_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero is empty") << qint64(0) << "";
    QTest::newRow("small") << qint64(25) << "25";
    QTest::newRow("thousands") << qint64(100000) << "100,000";
    QTest::newRow("millions") << qint64(123456789) << "123,456,789";
}

void TestBase::formatCount()
{
    QFETCH(qint64, count);
    QFETCH(QString, text);
    // The default locale is process-wide, so the same count is checked under two locales and the C
    // locale is put back for later tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(::formatCount(count), text);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The German form is derived from the expected text: "123,456,789" becomes "123.456.789".
    QCOMPARE(::formatCount(count), QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
    QLocale::setDefault(QLocale::c());
}

// Text as a Windows editor saves "Unicode": UTF-16 with its byte-order mark.
static QByteArray utf16(const QString& text, bool littleEndian)
{
    // The standard byte-order mark: FF FE for little endian, FE FF for big endian.
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        // Each UTF-16 code unit is split into two bytes, so 'A' (0x0041) becomes 41 00 in little
        // endian and 00 41 in big endian; surrogates are written unit by unit, which is how an
        // unpaired one can be produced.
        const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return bytes;
}

void TestBase::readLines_data()
{
    using Encoding = TextFile::Encoding;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<Encoding>("encoding");
    const Encoding utf8 = Encoding::Utf8, cp1252 = Encoding::Windows1252;
    // Each row also states which encoding splitLines must report for its bytes.
    QTest::newRow("LF") << QByteArray("a\tb\nc\n") << QStringList{"a\tb", "c"} << utf8;
    QTest::newRow("CR") << QByteArray("a\rc\r") << QStringList{"a", "c"} << utf8;
    QTest::newRow("CR LF") << QByteArray("a\r\nc\r\n") << QStringList{"a", "c"} << utf8;
    // CR, LF and CR LF all end a line and empty lines are dropped, so CR CR LF adds no extra line.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nc\r\r\n") << QStringList{"a", "c"} << utf8;
    QTest::newRow("no final break") << QByteArray("a\nc") << QStringList{"a", "c"} << utf8;
    QTest::newRow("blank lines between rows") << QByteArray("*One\t2\n\nx\t1\n\r\n\n*Two\t2\r\ry\t1")
                                              << QStringList{"*One\t2", "x\t1", "*Two\t2", "y\t1"} << utf8;
    QTest::newRow("starts blank") << QByteArray("\n\r\nb\n") << QStringList{"b"} << utf8;
    QTest::newRow("trailing blank lines") << QByteArray("a\n\n\r\n\n\r") << QStringList{"a"} << utf8;
    QTest::newRow("only line ends") << QByteArray("\n\r\n\r") << QStringList{} << utf8;
    QTest::newRow("empty file") << QByteArray() << QStringList{} << utf8;
    QTest::newRow("BOM skipped") << QByteArray("\xEF\xBB\xBFone\ntwo") << QStringList{"one", "two"} << utf8;
    // Only a mark at the very start of the file is skipped; one anywhere else stays in its line as
    // U+FEFF.
    QTest::newRow("BOM inside the file is text")
        << QByteArray("one\r\xEF\xBB\xBF\nthree\n\xEF\xBB\xBF"
                      "four")
        << QStringList{"one", QStringLiteral("\uFEFF"), "three", QStringLiteral("\uFEFFfour")} << utf8;
    QTest::newRow("utf8") << QByteArray("Ωμέγα ✓\nשלום\n") << QStringList{"Ωμέγα ✓", "שלום"} << utf8;
    // Valid UTF-8 that would also be Windows-1252 letters ("CafÃ©") is UTF-8.
    QTest::newRow("utf8, never Windows-1252")
        << QByteArray("Caf\xC3\xA9\n\xE2\x80\x9Cq\xE2\x80\x9D\n") << QStringList{"Café", "“q”"} << utf8;
    QTest::newRow("utf8 with BOM, CR LF")
        << QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\r\n\r\nb\r\n") << QStringList{"été", "b"} << utf8;
    QTest::newRow("utf16 LE") << utf16(QStringLiteral("Café\t1\r\n\r\n*Ωμέγα\t2\r\n😀\t0\r\n"), true)
                              << QStringList{"Café\t1", "*Ωμέγα\t2", "😀\t0"} << Encoding::Utf16LittleEndian;
    QTest::newRow("utf16 BE") << utf16(QStringLiteral("a\rשלום\n\n\u010A"), false)
                              << QStringList{"a", "שלום", QStringLiteral("\u010A")}
                              << Encoding::Utf16BigEndian;
    // A surrogate without its pair cannot be saved as UTF-8: read as a replacement character.
    QTest::newRow("utf16 unpaired surrogates")
        << utf16(QString("a") + QChar(0xDC00) + "b\n" + QChar(0xD83D) + "\n" + QChar(0xD83D) + QChar(0xDE00),
                 true)
        << QStringList{QStringLiteral("a\uFFFDb"), QStringLiteral("\uFFFD"), QStringLiteral("😀")}
        << Encoding::Utf16LittleEndian;
    QTest::newRow("windows-1252") << QByteArray("Caf\xE9\t1\n") << QStringList{"Café\t1"} << cp1252;
    // Bytes that are not valid UTF-8 are read as Windows-1252, whose five unassigned codes come
    // through as the control characters of the same value.
    QTest::newRow("windows-1252 0x80-0x9F")
        << QByteArray("\x93quoted\x94 \x80 \x85\x8A\x9F \x81\x8D\x8F\x90\x9D\r\n\xA0\xFF")
        << QStringList{QStringLiteral("“quoted” € …ŠŸ \u0081\u008D\u008F\u0090\u009D"),
                       QStringLiteral("\u00A0ÿ")}
        << cp1252;
    QTest::newRow("invalid utf8 line") << QByteArray("a\xFF"
                                                     "b\n")
                                       << QStringList{"aÿb"} << cp1252;
    // A line added by an older editor to a UTF-8 file: each line read as what it is.
    QTest::newRow("mixed lines") << QByteArray("Ωμέγα\nCaf\xE9\n\xE2\x82\xAC\n")
                                 << QStringList{"Ωμέγα", "Café", "€"} << cp1252;
    // Overlong and surrogate sequences are rejected as UTF-8, so those lines fall back to
    // Windows-1252.
    QTest::newRow("overlong and surrogate are no utf8")
        << QByteArray("\xC0\xAF\n\xED\xA0\x80\n") << QStringList{"À¯", "í\u00A0€"} << cp1252;
}

void TestBase::readLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(TextFile::Encoding, encoding);
    const QString path = m_dir.filePath(QStringLiteral("read.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QStringList read;
    // The file is read back once through readLines, then the same bytes are split in memory, where
    // the encoding used and the line count must agree as well.
    QVERIFY(TextFile::readLines(path, read));
    QCOMPARE(read, lines);
    // The same without the file, one line at a time, with how the bytes were read.
    TextFile::Encoding used = TextFile::Encoding::Utf8;
    QCOMPARE(TextFile::splitLines(bytes, &used), lines);
    QCOMPARE(used, encoding);
    QCOMPARE(TextFile::lineCount(bytes), lines.size());
}

void TestBase::readLinesMissingFile()
{
    QStringList read{"stale"};
    QVERIFY(!TextFile::readLines(m_dir.filePath(QStringLiteral("missing.txt")), read));
    // A failed read leaves the output list empty rather than holding its earlier content.
    QVERIFY(read.isEmpty());
    QVERIFY(!TextFile::readLines(QString(), read));
}

void TestBase::writeLinesReplacesAtomically()
{
    const QString path = m_dir.filePath(QStringLiteral("write.txt"));
    QVERIFY(TextFile::writeLines(path, {"old"}));
    QVERIFY(TextFile::writeLines(path, {"é\tx", "b"}));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Replacing the content writes UTF-8, each line ended by an LF, with no mark and no CR.
    QCOMPARE(f.readAll(), QByteArray("\xC3\xA9\tx\nb\n"));
    QVERIFY(TextFile::writeLines(path, {}));
    // An empty list leaves a file of zero bytes, not a missing one.
    QCOMPARE(QFileInfo(path).size(), 0);
}

void TestBase::writeLinesIntoMissingFolderFails()
{
    QString error;
    QVERIFY(!TextFile::writeLines(m_dir.filePath(QStringLiteral("no/such/folder/x.txt")), {"a"}, &error));
    // Failing also fills in the error text.
    QVERIFY(!error.isEmpty());
}

void TestBase::writeLinesThatCannotFinishKeepOldFile_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("lineLength");
    QTest::addColumn<bool>("fits");
    // Bytes written: the line and its LF.
    QTest::newRow("nothing may be written") << 0 << 10 << false;
    // The line needs lineLength + 1 bytes: 100 + 1 = 101 is one over a limit of 100 but exactly a
    // limit of 101.
    QTest::newRow("one byte short") << 100 << 100 << false;
    // A line of 200000 bytes against a limit of 4096 runs into the limit with most of the line
    // still unwritten.
    QTest::newRow("far beyond Qt's write buffer") << 4096 << 200000 << false;
    QTest::newRow("exactly the limit") << 101 << 100 << true;
}

void TestBase::writeLinesThatCannotFinishKeepOldFile()
{
    QFETCH(int, limit);
    QFETCH(int, lineLength);
    QFETCH(bool, fits);
    const QString path = m_dir.filePath(QStringLiteral("limited.txt"));
    QVERIFY(TextFile::writeLines(path, {"old"}));
    const QString line(lineLength, QLatin1Char('x'));
    QString error;
    bool written;
    {
        // The limit holds only inside this block, so the old limit and SIGXFSZ handling are back
        // before the file is read and the folder listed.
        FileSizeLimit limited{rlim_t(limit)};
        written = TextFile::writeLines(path, {line}, &error);
    }
    QCOMPARE(written, fits);
    // A failed write leaves the old text in place, and the error text is set exactly when the
    // write fails.
    QCOMPARE(::readFile(path), fits ? line.toUtf8() + '\n' : QByteArray("old\n"));
    QCOMPARE(error.isEmpty(), fits);
    // No temporary file is left behind.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("limited.txt*")}, QDir::Files).size(), 1);
}

void TestBase::oneFieldHasNoBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "You feel strong"
                           << "You feel strong"
                           << "You feel strong";
    QTest::newRow("pasted LF") << "7\n"
                               << "7 "
                               << "7 ";
    // oneLine turns each break character into a space, so CR LF gives two spaces; oneField also
    // turns the tab into a space, which oneLine keeps.
    QTest::newRow("CR LF inside") << "Good\r\nday"
                                  << "Good  day"
                                  << "Good  day";
    QTest::newRow("tab") << "Good\tday"
                         << "Good\tday"
                         << "Good day";
    // U+2028 and U+2029 count as breaks as well.
    QTest::newRow("Unicode line and paragraph separators") << QString::fromUtf8("a\u2028b\u2029c") << "a b c"
                                                           << "a b c";
}

void TestBase::oneFieldHasNoBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    QFETCH(QString, field);
    QCOMPARE(TextFile::oneLine(text), line);
    QCOMPARE(TextFile::oneField(text), field);
}

void TestBase::largeAndInvalidFilesLoad()
{
    // 10 MB of mixed garbage: NUL bytes, invalid UTF-8, very long lines. Loading must not crash.
    QByteArray bytes;
    bytes.reserve(10 * 1024 * 1024);
    quint32 seed = 12345;
    while (bytes.size() < 10 * 1024 * 1024) {
        // A fixed seed gives the same pseudo-random bytes on every run; each byte is the top eight
        // bits of the new state.
        seed = seed * 1664525u + 1013904223u;
        char c = char(seed >> 24);
        if (c == '\n' || c == '\r')
            c = 'x'; // keep it one long line so the whole file is read
        bytes.append(c);
    }
    const QString path = m_dir.filePath(QStringLiteral("big.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QStringList read;
    QVERIFY(TextFile::readLines(path, read, nullptr, bytes.size()));
    QCOMPARE(read.size(), 1);
    // NUL bytes and invalid sequences stay inside the one line, which must still hold over a
    // million characters.
    QVERIFY(read.first().size() > 1000000);
}

void TestBase::readFileRefusesAnythingButARegularFile_data()
{
    // The kind travels as an int and is cast back to HostileFile where it is used.
    QTest::addColumn<int>("kind");
    QTest::newRow("pipe") << int(HostileFile::Pipe);
    QTest::newRow("link to /dev/zero") << int(HostileFile::LinkToZero);
    QTest::newRow("link to /dev/urandom") << int(HostileFile::LinkToRandom);
    QTest::newRow("folder") << int(HostileFile::Folder);
}

void TestBase::readFileRefusesAnythingButARegularFile()
{
    QFETCH(int, kind);
    const QString path = m_dir.filePath(QStringLiteral("hostile.txt"));
    makeHostileFile(path, HostileFile(kind));
    // At once: a pipe with no writer would otherwise block the open, a device fill the memory.
    QByteArray bytes("stale");
    QString error;
    QVERIFY(!TextFile::readFile(path, 1024, bytes, &error));
    QCOMPARE(error, QStringLiteral("It is not a regular file"));
    // A refused read empties the output buffer, and refusal() gives the same reason without
    // reading.
    QVERIFY(bytes.isEmpty());
    QCOMPARE(TextFile::refusal(path, 1024), error);
    QStringList lines;
    QVERIFY(!TextFile::readLines(path, lines));
    // QFile::remove takes the pipe or a link and rmdir takes the folder; for each kind the other
    // call simply fails.
    QFile::remove(path);
    QDir().rmdir(path);
}

void TestBase::readFileSizeLimit()
{
    const QString path = m_dir.filePath(QStringLiteral("sized.txt"));
    writeFile(path, QByteArray(100, 'x'));
    const QString link = m_dir.filePath(QStringLiteral("link.txt"));
    QVERIFY(QFile::link(path, link));
    QByteArray bytes;
    QString error;
    QVERIFY(TextFile::readFile(link, 100, bytes, &error)); // a link to a regular file is read
    QCOMPARE(bytes, QByteArray(100, 'x'));
    QVERIFY(TextFile::refusal(link, 100).isEmpty());
    // The size given is the largest accepted: 100 bytes pass at 100 and are refused at 99.
    QVERIFY(!TextFile::readFile(path, 99, bytes, &error));
    QCOMPARE(error, QStringLiteral("It is larger than 99 bytes"));
    QCOMPARE(TextFile::refusal(path, 99), error);
    // 8 * 1024 * 1024 bytes are written as 8 MB.
    QCOMPARE(TextFile::tooLargeError(8 * 1024 * 1024), QStringLiteral("It is larger than 8 MB"));
    // A missing file gets no refusal; only an existing file of the wrong kind or size does.
    QVERIFY(TextFile::refusal(m_dir.filePath(QStringLiteral("missing.txt")), 99).isEmpty());
    QFile::remove(link);
}

void TestBase::writeLinesNeverReplacesAPipe()
{
    const QString path = m_dir.filePath(QStringLiteral("pipe.txt"));
    makeHostileFile(path, HostileFile::Pipe);
    QString error;
    QVERIFY(!TextFile::writeLines(path, {"a"}, &error));
    QCOMPARE(error, QStringLiteral("It is not a regular file"));
    // The fingerprint is taken without opening the pipe, and finding a pipe still there shows the
    // writer did not replace it with a regular file.
    QCOMPARE(fileFingerprint(path), QStringLiteral("pipe"));
    QFile::remove(path);
}

void TestBase::leadingByteOrderMarkSurvivesRoundTrip()
{
    // A first line that begins with U+FEFF: the file's own mark, which the reader skips, must not be
    // taken for it.
    const QString path = m_dir.filePath(QStringLiteral("bom.txt"));
    const QStringList lines{QStringLiteral("\uFEFF\uFEFFtwo marks"), QStringLiteral("\uFEFFsecond")};
    for (int i = 0; i < 2; ++i) {
        // First the line with two marks leads, then the line with one. The writer must therefore
        // add the file's own mark whenever the first line begins with U+FEFF, and the reader must
        // drop only that mark.
        QVERIFY(TextFile::writeLines(path, i == 0 ? lines : lines.mid(1)));
        QStringList read;
        QVERIFY(TextFile::readLines(path, read));
        QCOMPARE(read, i == 0 ? lines : lines.mid(1));
    }
    QVERIFY(TextFile::writeLines(path, {"plain"}));
    QCOMPARE(::readFile(path), QByteArray("plain\n")); // no mark unless the text needs one
}

void TestBase::randomInRange()
{
    // A fixed seed keeps the 2000 draws the same on every run.
    Random r(7);
    bool seenLow = false, seenHigh = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.between(20000, 14000); // ends the wrong way round
        QVERIFY(v >= 14000 && v <= 20000);
        const int w = r.between(0, 2);
        // Both ends are included: in 2000 draws from 0 to 2, both 0 and 2 must turn up.
        seenLow |= w == 0;
        seenHigh |= w == 2;
    }
    QVERIFY(seenLow && seenHigh);
    // Equal ends give that value.
    QCOMPARE(r.between(5, 5), 5);
}

void TestBase::relativeBaseDirectoriesAreIgnored_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("kept"); // null: unset
    QTest::newRow("relative config home")
        << QByteArray("XDG_CONFIG_HOME") << QByteArray("relative/config") << QByteArray();
    QTest::newRow("dot config home") << QByteArray("XDG_CONFIG_HOME") << QByteArray("./config")
                                     << QByteArray();
    QTest::newRow("absolute config home")
        << QByteArray("XDG_CONFIG_HOME") << QByteArray("/home/u/.config") << QByteArray("/home/u/.config");
    QTest::newRow("relative data home") << QByteArray("XDG_DATA_HOME") << QByteArray("data") << QByteArray();
    QTest::newRow("relative cache home")
        << QByteArray("XDG_CACHE_HOME") << QByteArray("cache") << QByteArray();
    QTest::newRow("relative state home")
        << QByteArray("XDG_STATE_HOME") << QByteArray("state") << QByteArray();
    QTest::newRow("relative runtime dir")
        << QByteArray("XDG_RUNTIME_DIR") << QByteArray("run") << QByteArray();
    QTest::newRow("absolute runtime dir")
        << QByteArray("XDG_RUNTIME_DIR") << QByteArray("/run/user/1000") << QByteArray("/run/user/1000");
    // Relative and empty entries are dropped from a list while absolute ones are kept in order:
    // "/usr/share:share::/opt/x" keeps "/usr/share:/opt/x".
    QTest::newRow("relative entries of a list")
        << QByteArray("XDG_DATA_DIRS") << QByteArray("/usr/share:share::/opt/x")
        << QByteArray("/usr/share:/opt/x");
    // A list left with no entries is unset rather than set to an empty value.
    QTest::newRow("only relative entries")
        << QByteArray("XDG_CONFIG_DIRS") << QByteArray("etc/xdg") << QByteArray();
}

void TestBase::relativeBaseDirectoriesAreIgnored()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, kept);
    // The variable's earlier state is saved, read back after the call and restored before any
    // comparison can end the test, so later rows see the real environment.
    const bool wasSet = qEnvironmentVariableIsSet(name.constData());
    const QByteArray before = qgetenv(name.constData());
    qputenv(name.constData(), value);
    Paths::ignoreRelativeBaseDirectories();
    const bool set = qEnvironmentVariableIsSet(name.constData());
    const QByteArray after = qgetenv(name.constData());
    if (wasSet)
        qputenv(name.constData(), before);
    else
        qunsetenv(name.constData());
    // A null expected value means the variable must be unset, not merely empty.
    QCOMPARE(set, !kept.isNull());
    if (!kept.isNull())
        QCOMPARE(after, kept);
}

// Creates the application object and runs the private slots above as test functions.
QTEST_MAIN(TestBase)
#include "test_base.moc"
