#pragma once

#include <QString>

namespace Paths {
// The per-user settings folder that holds the program's two files, created when missing.
QString settingsFolder();
QString settingsFile(const QString& name);
QString documentsFolder();
// Where the dialogs for the user's own files start: the Documents folder, or the home folder where
// there is no Documents folder (a dialog would otherwise open in whatever folder it was started from).
QString userFilesFolder();
} // namespace Paths
