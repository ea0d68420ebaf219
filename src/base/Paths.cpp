#include "base/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace Paths {

QString preferencesFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(folder);
    return folder;
}

QString preferencesFile(const QString& name)
{
    return QDir(preferencesFolder()).filePath(name);
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace Paths
