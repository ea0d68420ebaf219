#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>

// The program's text files: written as UTF-8, one item per line; read as whatever an editor left.
namespace TextFile {

// How a file's bytes were read.
enum class Encoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Windows1252 };

// The most a file read with readLines may hold unless its reader says otherwise: the settings and the
// desktop entries are a few hundred bytes.
constexpr qint64 kDefaultMaxBytes = 1024 * 1024;

// Reads a whole file: only a regular file (a symbolic link to one is fine), never waiting on a pipe or
// a device, and only one of at most `maxBytes`. False with `error` saying why otherwise, in a form
// that follows "could not be read: ".
bool readFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* error = nullptr);

// Why readFile would refuse the file at `path`, found without opening it: it is no regular file, or
// holds more than `maxBytes`. Empty when there is no file there or it would be read.
QString refusal(const QString& path, qint64 maxBytes);

// Calls `line` with each line of `bytes`, in order. UTF-16 by its byte-order mark; else UTF-8 with or
// without a mark, and a line that is not valid UTF-8 is read as Windows-1252 (what older editors
// wrote, and what such a line nearly always is). LF, CR, CR LF and CR CR LF all end a line; empty
// lines are skipped. Returns how the file was read: Windows1252 when any line was.
Encoding forEachLine(QByteArrayView bytes, const std::function<void(QString&&)>& line);
// How many lines forEachLine finds.
qsizetype lineCount(QByteArrayView bytes);

// readFile, then its lines. False when the file cannot be read.
bool readLines(const QString& path, QStringList& lines, QString* error = nullptr,
               qint64 maxBytes = kDefaultMaxBytes);

// The lines of already loaded bytes.
QStringList splitLines(QByteArrayView bytes, Encoding* encoding = nullptr);

// What readFile says of a file above `maxBytes`.
QString tooLargeError(qint64 maxBytes);

// Text that becomes a line's value: line breaks become spaces, since one would end the line when the
// file is read back.
QString oneLine(QString text);
// Text that becomes one tab-separated field of a line: tabs become spaces too.
QString oneField(QString text);

// Replaces the file atomically (QSaveFile): a crash or a full disk never leaves a half-written file
// where a good one was. Each line ends with LF. Only a file whose every byte was written replaces the
// old one; on failure `error` says why and the old file stays. A pipe, a device or a folder at `path`
// is never replaced.
bool writeLines(const QString& path, const QStringList& lines, QString* error = nullptr);
// The same for `count` lines made one at a time by `line`, so that a long table is never held twice.
bool writeLines(const QString& path, qsizetype count, const std::function<QString(qsizetype)>& line,
                QString* error = nullptr);

} // namespace TextFile
