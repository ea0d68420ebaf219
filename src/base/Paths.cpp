/*
 * Finds the settings and documents folders through QStandardPaths, strips relative XDG paths from
 * the environment before Qt reads them, and words paths and settings write errors for messages.
 */
#include "base/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Paths {

void ignoreRelativeBaseDirectories()
{
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const QByteArray value = qgetenv(name);
        // An empty value is kept; only a value not starting with '/' is dropped.
        if (!value.isEmpty() && !value.startsWith('/'))
            qunsetenv(name);
    }
    for (const char* name : {"XDG_CONFIG_DIRS", "XDG_DATA_DIRS"}) {
        if (!qEnvironmentVariableIsSet(name))
            continue;
        QByteArrayList kept;
        // "rel:/etc/xdg" keeps "/etc/xdg"; empty entries from "::" are dropped as well.
        for (const QByteArray& entry : qgetenv(name).split(':'))
            if (entry.startsWith('/'))
                kept << entry;
        // None left: unset, so that the defaults apply rather than an empty list.
        if (kept.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, kept.join(':'));
    }
}

QString settingsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // A failure to create the folder goes unreported here; settingsWriteError finds the missing
    // folder once a write fails.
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
    // "a/./b/../c" becomes "a/c", with backslashes on Windows.
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

QString settingsWriteError(const QString& path, const QString& writerError)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    // The folder is checked rather than the file, which may not exist yet.
    if (!folder.exists())
        return QStringLiteral("its folder \"%1\" could not be created").arg(forUser(folder.filePath()));
    return writerError;
}

} // namespace Paths
