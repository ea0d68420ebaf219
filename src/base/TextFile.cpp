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

// Calls `span` with each line's bytes by the rules of forEachLine.
template <typename Span> void forEachSpan(QByteArrayView view, Span&& span)
{
    if (view.startsWith(kByteOrderMark))
        view = view.sliced(kByteOrderMark.size());
    qsizetype start = 0;
    const qsizetype n = view.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && view[end] != '\n' && view[end] != '\r')
            ++end;
        if (end == start)
            break; // the first empty line ends the reading
        span(view.sliced(start, end - start));
        if (end < n && view[end] == '\r' && end + 1 < n && view[end + 1] == '\n')
            ++end;
        start = end + 1;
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

void forEachLine(QByteArrayView bytes, const std::function<void(QString&&)>& line)
{
    // The file's own byte-order mark is skipped; one inside the file is text like any other (a
    // stateless decoder would otherwise drop it at the start of every line, even making a line empty).
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    forEachSpan(bytes, [&](QByteArrayView span) {
        QString text = decoder.decode(span);
        text.squeeze(); // decoding reserves for the worst case; a file's lines may be kept long
        line(std::move(text));
    });
}

qsizetype lineCount(QByteArrayView bytes)
{
    qsizetype count = 0;
    forEachSpan(bytes, [&count](QByteArrayView) { ++count; });
    return count;
}

QStringList splitLines(QByteArrayView bytes)
{
    QStringList lines;
    lines.reserve(lineCount(bytes));
    forEachLine(bytes, [&lines](QString&& line) { lines.append(std::move(line)); });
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
