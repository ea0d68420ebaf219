#pragma once

#include <QString>

namespace Paths {
// The per-user settings folder that holds the program's two files, created when missing.
QString settingsFolder();
QString settingsFile(const QString& name);
QString documentsFolder();
// A path as the user reads it in a message.
QString forUser(const QString& path);
// Why a file in the settings folder could not be written, for the user: the writer's reason, unless
// the folder itself is missing because it could not be created.
QString settingsWriteError(const QString& path, const QString& writerError);
} // namespace Paths
