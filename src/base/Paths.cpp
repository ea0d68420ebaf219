#include "base/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace Paths {

QString settingsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(folder);
    return folder;
}

QString settingsFile(const QString& name)
{
    return QDir(settingsFolder()).filePath(name);
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString userFilesFolder()
{
    const QString documents = documentsFolder();
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace Paths
