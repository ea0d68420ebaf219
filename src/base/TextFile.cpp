#include "base/TextFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace TextFile {

QStringList splitLines(const QByteArray& bytes)
{
    // The file's own byte-order mark is skipped below; one inside the file is text like any other
    // (a stateless decoder would otherwise drop it at the start of every line, even making a line empty).
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);

    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = view.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && view[end] != '\n' && view[end] != '\r')
            ++end;
        if (end == start)
            break; // the first empty line ends the reading
        lines.append(decoder.decode(view.sliced(start, end - start)));
        if (end < n && view[end] == '\r' && end + 1 < n && view[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

bool readLines(const QString& path, QStringList& lines, QString* error)
{
    lines.clear();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path.isEmpty() ? QStringLiteral("No file name") : file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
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
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    // Unbuffered, so that a full disk or a file size limit shows in write() itself: a buffered
    // QSaveFile loses that error at commit() and renames the short file over the good one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() ||
        file.error() != QFileDevice::NoError || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace TextFile
