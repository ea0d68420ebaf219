#include "support/FuzzTargets.h"

#include "base/TextFile.h"
#include "messages/MessageFile.h"
#include "messages/MessageTableModel.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "update/HttpReplyReader.h"
#include "update/UpdateDocument.h"

#include <QByteArray>
#include <QDir>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>
#include <limits>

namespace {
QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A broken invariant aborts: libFuzzer reports the input, and the replay test fails.
void check(bool ok, const char* invariant)
{
    if (!ok)
        qFatal("Fuzz invariant broken: %s", invariant);
}

// The program's files are written and read through the real functions, in a folder of this process:
// in memory where there is /dev/shm, for a file saved on a disk is flushed to it at every run.
QString scratchFile()
{
    static QTemporaryDir dir(
        (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
        QStringLiteral("/glimmerline-fuzz-XXXXXX"));
    check(dir.isValid(), "a scratch folder can be made");
    return dir.filePath(QStringLiteral("file.txt"));
}

bool endsLine(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// What TextFile reads as a line: never empty (empty lines are skipped) and without CR or LF.
bool isOneLine(const QString& line)
{
    return !line.isEmpty() && std::none_of(line.cbegin(), line.cend(), endsLine);
}

QStringList writtenAndReadBack(const QStringList& lines)
{
    const QString path = scratchFile();
    check(TextFile::writeLines(path, lines), "the lines are written");
    QStringList read;
    check(TextFile::readLines(path, read), "the written file is read");
    return read;
}

// The byte lines the reader should find in a file it reads one byte a character (UTF-8 or
// Windows-1252): after a leading UTF-8 byte-order mark, each run of bytes between CRs and LFs, the
// empty ones skipped.
QList<QByteArray> byteLines(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    bytes.replace('\r', '\n');
    QList<QByteArray> lines;
    for (const QByteArray& line : bytes.split('\n'))
        if (!line.isEmpty())
            lines << line;
    return lines;
}

// Valid UTF-8: nothing in it the decoder had to replace.
bool isValidUtf8(const QByteArray& bytes)
{
    // Stateless: an unfinished sequence at the end counts as an error, not as pending.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// The text between the first start tag and the next end tag, neither in it: the first start tag
// reads on as the value and then the end tag.
void checkTaggedValue(const QString& document, const QString& name, const QString& value)
{
    const QString start = UpdateDocument::startTag(name);
    const QString end = UpdateDocument::endTag(name);
    check(!value.contains(end, Qt::CaseInsensitive), "a value holds no end tag of its own");
    if (value.isEmpty())
        return;
    const qsizetype first = document.indexOf(start, 0, Qt::CaseInsensitive);
    check(first >= 0, "a value comes from a start tag");
    check(document.indexOf(start + value + end, 0, Qt::CaseInsensitive) == first,
          "a value runs from the first start tag to the next end tag");
}

// The number the program reads from a version field: what the field's digits say when they are
// few, and never of the wrong sign (an overflow would flip it).
void checkLeadingNumber(const QString& field)
{
    qsizetype i = 0;
    while (i < field.size() && (field.at(i) == QLatin1Char(' ') || field.at(i) == QLatin1Char('\t')))
        ++i;
    const bool negative = i < field.size() && field.at(i) == QLatin1Char('-');
    if (i < field.size() && (field.at(i) == QLatin1Char('-') || field.at(i) == QLatin1Char('+')))
        ++i;
    qsizetype digits = 0;
    while (i + digits < field.size() && field.at(i + digits) >= QLatin1Char('0') &&
           field.at(i + digits) <= QLatin1Char('9'))
        ++digits;
    const qint64 number = UpdateDocument::leadingNumber(field);
    check(negative ? number <= 0 : number >= 0, "a version number keeps its sign");
    if (digits <= 18) {
        const qint64 magnitude = digits ? field.mid(i, digits).toLongLong() : 0;
        check(number == (negative ? -magnitude : magnitude), "a version number is the field's digits");
    }
}
} // namespace

namespace FuzzTargets {
void settingsFile(const uint8_t* data, size_t size)
{
    const Settings::Values read =
        SettingsFile::fromLines(parseSettingLines(TextFile::splitLines(bytes(data, size))));

    // Saved as at quit and loaded as at the next start: the same settings, except that a line break
    // inside a value has become a space (as the writer promises), for a line break would end the line.
    const QStringList lines = SettingsFile::lines(read);
    check(lines.size() == 12, "twelve settings lines");
    for (const QString& line : lines)
        check(isOneLine(line) && !line.contains(QChar(0x2028)) && !line.contains(QChar(0x2029)),
              "no settings line holds a line break");
    check(TextFile::writeLines(scratchFile(), lines), "the settings are written");
    const std::optional<QList<SettingLine>> again = readSettingLines(scratchFile());
    check(again.has_value(), "the settings file is read");
    check(again->size() == 12, "every written setting is read back");
    // A line break inside a text became a space: read back, the file is written the same.
    check(SettingsFile::lines(SettingsFile::fromLines(*again)) == lines,
          "the settings read back are the ones written");
}

void messageFile(const uint8_t* data, size_t size)
{
    const QStringList lines = TextFile::splitLines(bytes(data, size));
    const std::vector<MessageRow> rows = MessageFile::rowsFromFileLines(lines);
    MessageTableModel model;
    model.setRows(rows);
    const MessageCounts counts = model.counts();
    check(counts.checked <= counts.messages && counts.messages + counts.categories <= qint64(rows.size()),
          "the counts fit the table");

    // Saved as when the window closes and read as at the next start: the same rows.
    const QStringList written = model.fileLines();
    check(written.size() == qsizetype(rows.size()), "one line per row");
    for (const QString& line : written)
        check(isOneLine(line), "each row is written as one line");
    check(MessageFile::rowsFromFileLines(writtenAndReadBack(written)) == rows,
          "the rows read back are the ones written");
}

void messageTextFile(const uint8_t* data, size_t size)
{
    const QByteArray input = bytes(data, size);
    TextFile::Encoding encoding = TextFile::Encoding::Utf8;
    const QStringList lines = TextFile::splitLines(input, &encoding);
    for (const QString& line : lines)
        check(isOneLine(line), "no line read is empty or holds CR or LF");
    if (isValidUtf8(input))
        check(encoding == TextFile::Encoding::Utf8, "valid UTF-8 is never read as anything else");
    if (encoding == TextFile::Encoding::Utf8 || encoding == TextFile::Encoding::Windows1252) {
        const QList<QByteArray> expected = byteLines(input);
        check(lines.size() == expected.size(), "CR and LF end lines, and only they; empty lines are skipped");
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (isValidUtf8(expected[i]))
                check(lines[i].toUtf8() == expected[i], "a line of valid UTF-8 reads as its bytes");
            else
                check(encoding == TextFile::Encoding::Windows1252 && lines[i].size() == expected[i].size(),
                      "a line of anything else reads as Windows-1252, a character a byte");
        }
    }

    // Loaded into the table: every line a row of its own text (no tab, which would split it in the
    // message file), a "*" line a category, any other a checked message.
    const std::vector<MessageRow> rows = MessageFile::rowsFromTextLines(lines);
    check(rows.size() == size_t(lines.size()), "one row per line");
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool category = lines[qsizetype(i)].startsWith(QLatin1Char('*'));
        check(rows[i].text == TextFile::oneField(lines[qsizetype(i)]),
              "a row holds its whole line, a tab turned into a space");
        check(category ? rows[i] == MessageRow::category(rows[i].text) : rows[i].isChecked(),
              "a \"*\" line is a category, any other a checked message");
    }
    MessageTableModel model;
    model.setRows(rows);
    // "Save File" writes lines that load again as the same rows, and the message file written when the
    // window closes reads back the same rows at the next start.
    check(MessageFile::rowsFromTextLines(writtenAndReadBack(model.texts())) == rows,
          "the saved text file loads as the same rows");
    check(MessageFile::rowsFromFileLines(writtenAndReadBack(model.fileLines())) == rows,
          "the loaded rows survive the message file");
}

void updateDocument(const uint8_t* data, size_t size)
{
    // The reply as the update window reads it, by the tags it reads.
    const QString document = QString::fromUtf8(bytes(data, size));
    for (const char* tag : {"CurrentVersion", "Description", "Free"}) {
        const QString name = QLatin1String(tag);
        checkTaggedValue(document, name, UpdateDocument::taggedValue(document, name));
    }
    const QString version = UpdateDocument::taggedValue(document, QStringLiteral("CurrentVersion"));
    const QStringList fields = version.split(QLatin1Char('.'));
    for (const QString& field : fields)
        checkLeadingNumber(field);

    // Current exactly when the first three numbers are ours: never for a version that differs in one.
    qint64 numbers[3];
    for (int i = 0; i < 3; ++i)
        numbers[i] = UpdateDocument::leadingNumber(fields.value(i));
    if (std::all_of(std::begin(numbers), std::end(numbers), [](qint64 n) {
            return n > std::numeric_limits<int>::min() && n < std::numeric_limits<int>::max();
        })) {
        const int major = int(numbers[0]), minor = int(numbers[1]), bugFix = int(numbers[2]);
        check(UpdateDocument::isCurrent(version, major, minor, bugFix), "a version is current for itself");
        check(!UpdateDocument::isCurrent(version, major + 1, minor, bugFix) &&
                  !UpdateDocument::isCurrent(version, major, minor + 1, bugFix) &&
                  !UpdateDocument::isCurrent(version, major, minor, bugFix + 1),
              "a version is current for no other");
    }
}

void httpReply(const uint8_t* data, size_t size)
{
    // The update server's reply, whole and in pieces of 1 to 8 bytes (as the first byte says), read
    // with small limits so that the fuzzer reaches them.
    const QByteArray reply = bytes(data, size);
    const qsizetype piece = size > 0 ? qsizetype(data[0] % 8) + 1 : 1;
    HttpReplyReader whole(256, 1024);
    HttpReplyReader pieces(256, 1024);
    whole.read(reply);
    for (qsizetype i = 0; i < reply.size(); i += piece) {
        pieces.read(QByteArrayView(reply).sliced(i, std::min(piece, reply.size() - i)));
        check(pieces.content().size() <= 1024, "the content stays within its limit");
    }
    for (HttpReplyReader* reader : {&whole, &pieces}) {
        const HttpReplyReader::State before = reader->state();
        reader->endOfStream();
        check(before == HttpReplyReader::State::Reading || reader->state() == before,
              "a reply that has ended stays as it ended");
        check(reader->state() != HttpReplyReader::State::Reading, "the end of the stream ends the reply");
    }
    check(whole.state() == pieces.state() && whole.status() == pieces.status() &&
              whole.headers() == pieces.headers() && whole.content() == pieces.content(),
          "the reply reads the same however it is cut");
}

} // namespace FuzzTargets
