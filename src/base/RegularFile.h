#pragma once

#include <QFile>
#include <QString>

namespace RegularFile {

// Opens `path` for reading when it is a regular file (a symbolic link to one is fine), and never
// waits: a pipe, a device or a folder is refused at once, not opened and read. False with `error`
// saying why otherwise.
bool openForReading(QFile& file, const QString& path, QString* error);

} // namespace RegularFile
