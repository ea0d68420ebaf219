#include "base/RegularFile.h"

#include <QFileInfo>

namespace RegularFile {

bool openForReading(QFile& file, const QString& path, QString* error)
{
    // Follows shortcuts and links as QFile does; a device name or a pipe is no file here.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        if (error)
            *error = QStringLiteral("It is not a regular file");
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.isSequential()) {
        if (error)
            *error = file.isOpen() ? QStringLiteral("It is not a regular file") : file.errorString();
        file.close();
        return false;
    }
    return true;
}

} // namespace RegularFile
