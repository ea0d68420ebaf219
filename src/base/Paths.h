#pragma once

#include <QString>

namespace Paths {
// Drops the XDG base-directory variables that hold a relative path, and the relative entries of the
// folder lists, as the XDG rules ask: Qt would take them from whatever folder the program was started
// in, so each launch folder would get settings of its own. Before anything reads a standard path.
void ignoreRelativeBaseDirectories();
// The per-user settings folder that holds the program's two files, created when missing.
QString settingsFolder();
QString settingsFile(const QString& name);
QString documentsFolder();
// Where the dialogs for the user's own files start: the Documents folder, or the home folder where
// there is no Documents folder (a dialog would otherwise open in whatever folder it was started from).
QString userFilesFolder();
// A path as the user reads it in a message.
QString forUser(const QString& path);
// Why a file in the settings folder could not be written, for the user: the writer's reason, unless
// the folder itself is missing because it could not be created.
QString settingsWriteError(const QString& path, const QString& writerError);
} // namespace Paths
