#include "base/TextFile.h"

#include "base/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>

namespace TextFile {

namespace {
constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");
constexpr QByteArrayView kUtf16LittleEndianMark("\xFF\xFE");
constexpr QByteArrayView kUtf16BigEndianMark("\xFE\xFF");

// Windows-1252's letters at 0x80-0x9F; the five bytes it leaves undefined stay the control
// characters of the same number, as Windows itself reads them. The rest is Latin-1.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = uchar(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

// Qt's UTF-16 decoder lets a surrogate without its pair through: text that UTF-8 cannot hold, so
// it would not be saved as read.
void replaceUnpairedSurrogates(QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const uchar b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        qsizetype more;
        uchar low = 0x80, high = 0xBF; // the second byte's range
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (end - p <= more || p[1] < low || p[1] > high)
            return false;
        for (qsizetype i = 2; i <= more; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += more + 1;
    }
    return true;
}

bool isLineEnd(char16_t c)
{
    return c == u'\n' || c == u'\r';
}

char16_t byteAt(const char* p)
{
    return char16_t(uchar(*p));
}
char16_t littleEndianAt(const char* p)
{
    return char16_t(uchar(p[0]) | uchar(p[1]) << 8);
}
char16_t bigEndianAt(const char* p)
{
    return char16_t(uchar(p[0]) << 8 | uchar(p[1]));
}

// Calls `span` with the bytes of each line of `view` (its mark already gone), `unit` bytes a
// character. Any run of line ends is one break, since the empty lines between them are skipped: LF,
// CR, CR LF and CR CR LF all end a line.
template <char16_t (*at)(const char*), typename Span>
void forEachUnitSpan(QByteArrayView view, qsizetype unit, Span&& span)
{
    const qsizetype n = view.size() / unit * unit; // a stray last byte of UTF-16 is no character
    qsizetype start = 0;
    while (start < n) {
        while (start < n && isLineEnd(at(view.data() + start)))
            start += unit;
        qsizetype end = start;
        while (end < n && !isLineEnd(at(view.data() + end)))
            end += unit;
        if (end > start)
            span(view.sliced(start, end - start));
        start = end;
    }
}

// How the lines of `bytes` are read: UTF-16 by its byte-order mark, else a byte a character (UTF-8, or
// Windows-1252 for a line that is not valid UTF-8).
Encoding unitsOf(QByteArrayView bytes)
{
    if (bytes.startsWith(kUtf16LittleEndianMark))
        return Encoding::Utf16LittleEndian;
    if (bytes.startsWith(kUtf16BigEndianMark))
        return Encoding::Utf16BigEndian;
    return Encoding::Utf8;
}

// The text of `bytes` without its byte-order mark.
QByteArrayView withoutMark(QByteArrayView bytes, Encoding encoding)
{
    if (encoding != Encoding::Utf8)
        return bytes.sliced(2);
    return bytes.startsWith(kByteOrderMark) ? bytes.sliced(kByteOrderMark.size()) : bytes;
}

// Calls `span` with each line's bytes by the rules of forEachLine.
template <typename Span> void forEachSpan(QByteArrayView bytes, Encoding encoding, Span&& span)
{
    const QByteArrayView text = withoutMark(bytes, encoding);
    switch (encoding) {
    case Encoding::Utf16LittleEndian:
        forEachUnitSpan<&littleEndianAt>(text, 2, span);
        break;
    case Encoding::Utf16BigEndian:
        forEachUnitSpan<&bigEndianAt>(text, 2, span);
        break;
    case Encoding::Utf8:
    case Encoding::Windows1252:
        forEachUnitSpan<&byteAt>(text, 1, span);
        break;
    }
}

QString notRegularError()
{
    return QStringLiteral("It is not a regular file");
}

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}
} // namespace

QString tooLargeError(qint64 maxBytes)
{
    return QStringLiteral("It is larger than %1")
        .arg(QLocale::c().formattedDataSize(maxBytes, 0, QLocale::DataSizeTraditionalFormat));
}

QString refusal(const QString& path, qint64 maxBytes)
{
    const QFileInfo info(path); // follows symbolic links, opens nothing
    if (path.isEmpty() || !info.exists())
        return {};
    if (!info.isFile())
        return notRegularError();
    return info.size() > maxBytes ? tooLargeError(maxBytes) : QString();
}

bool readFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* error)
{
    bytes.clear();
    if (path.isEmpty())
        return fail(error, QStringLiteral("No file name"));
    QFile file;
    if (!RegularFile::openForReading(file, path, error))
        return false;
    const qint64 size = file.size();
    if (size > maxBytes)
        return fail(error, tooLargeError(maxBytes));
    // Read to the end rather than to the size found: a file may grow meanwhile, or report no size.
    bytes.reserve(qsizetype(size));
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0) {
            bytes.clear();
            return fail(error, file.errorString());
        }
        if (n == 0)
            break;
        if (bytes.size() + n > maxBytes) {
            bytes.clear();
            bytes.squeeze();
            return fail(error, tooLargeError(maxBytes));
        }
        bytes.append(chunk, qsizetype(n));
    }
    return true;
}

Encoding forEachLine(QByteArrayView bytes, const std::function<void(QString&&)>& line)
{
    // Stateless, one line at a time. The file's own byte-order mark is gone already; one inside the
    // file is text like any other (the decoder would otherwise drop it at the start of every line,
    // even making a line empty).
    constexpr auto flags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    const Encoding units = unitsOf(bytes);
    Encoding encoding = units;
    QStringDecoder decoder(units == Encoding::Utf16LittleEndian ? QStringDecoder::Utf16LE
                           : units == Encoding::Utf16BigEndian  ? QStringDecoder::Utf16BE
                                                                : QStringDecoder::Utf8,
                           flags);
    forEachSpan(bytes, units, [&](QByteArrayView span) {
        QString text;
        if (units == Encoding::Utf8 && !isUtf8(span)) {
            text = fromWindows1252(span);
            encoding = Encoding::Windows1252;
        } else {
            text = decoder.decode(span);
            text.squeeze(); // decoding reserves for the worst case; a file's lines may be kept long
            if (units != Encoding::Utf8)
                replaceUnpairedSurrogates(text);
        }
        line(std::move(text));
    });
    return encoding;
}

qsizetype lineCount(QByteArrayView bytes)
{
    qsizetype count = 0;
    forEachSpan(bytes, unitsOf(bytes), [&count](QByteArrayView) { ++count; });
    return count;
}

QStringList splitLines(QByteArrayView bytes, Encoding* encoding)
{
    QStringList lines;
    lines.reserve(lineCount(bytes));
    const Encoding read = forEachLine(bytes, [&lines](QString&& line) { lines.append(std::move(line)); });
    if (encoding)
        *encoding = read;
    return lines;
}

bool readLines(const QString& path, QStringList& lines, QString* error, qint64 maxBytes)
{
    lines.clear();
    QByteArray bytes;
    if (!readFile(path, maxBytes, bytes, error))
        return false;
    lines = splitLines(bytes);
    return true;
}

QString oneLine(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029))
            c = QLatin1Char(' ');
    return text;
}

QString oneField(QString text)
{
    return oneLine(std::move(text)).replace(QLatin1Char('\t'), QLatin1Char(' '));
}

bool writeLines(const QString& path, const QStringList& lines, QString* error)
{
    return writeLines(
        path, lines.size(), [&lines](qsizetype i) { return lines[i]; }, error);
}

bool writeLines(const QString& path, qsizetype count, const std::function<QString(qsizetype)>& line,
                QString* error)
{
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isFile())
        return fail(error, notRegularError());
    // Unbuffered, so that a full disk or a file size limit shows in write() itself: a buffered
    // QSaveFile loses that error at commit() and renames the short file over the good one. The lines
    // go out in chunks, so that the file is never held whole in memory beside the table.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    constexpr qsizetype kChunk = 64 * 1024;
    QByteArray bytes;
    bytes.reserve(2 * kChunk);
    auto flush = [&] {
        ok = ok && file.write(bytes) == bytes.size() && file.error() == QFileDevice::NoError;
        bytes.resize(0); // keeps the chunk's room
    };
    for (qsizetype i = 0; ok && i < count; ++i) {
        const QString text = line(i);
        // The reader skips a byte-order mark at the start of the file: a first line that begins with
        // one of its own keeps it only behind the file's.
        if (i == 0 && text.startsWith(QChar(0xFEFF)))
            bytes += kByteOrderMark;
        bytes += text.toUtf8();
        bytes += '\n';
        if (bytes.size() >= kChunk)
            flush();
    }
    flush();
    if (!ok || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace TextFile
