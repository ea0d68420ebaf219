#pragma once

#include <QString>
#include <QStringList>

// The program's text files: UTF-8, one item per line.
namespace TextFile {

// Reads lines until the first empty line or the end. LF, CR and CR LF all end a line; a byte-order
// mark is skipped; invalid UTF-8 becomes replacement characters. False when the file cannot be opened.
bool readLines(const QString& path, QStringList& lines, QString* error = nullptr);

// Splits already loaded bytes by the same rules.
QStringList splitLines(const QByteArray& bytes);

// Text that becomes a line's value: line breaks become spaces, since one would end the line (and
// an empty line the whole file) when the file is read back.
QString oneLine(QString text);
// Text that becomes one tab-separated field of a line: tabs become spaces too.
QString oneField(QString text);

// Replaces the file atomically (QSaveFile): a crash or a full disk never leaves a half-written file
// where a good one was. Each line ends with LF. Only a file whose every byte was written replaces the
// old one; on failure `error` says why and the old file stays.
bool writeLines(const QString& path, const QStringList& lines, QString* error = nullptr);

} // namespace TextFile
