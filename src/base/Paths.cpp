#include "base/Paths.h"

#include <QDir>
#include <QFileInfo>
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

QString forUser(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

QString settingsWriteError(const QString& path, const QString& writerError)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.exists())
        return QStringLiteral("its folder \"%1\" could not be created").arg(forUser(folder.filePath()));
    return writerError;
}

} // namespace Paths
