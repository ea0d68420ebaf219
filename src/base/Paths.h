#pragma once

#include <QString>

namespace Paths {
// The per-user settings folder that holds the program's two files, created when missing.
QString settingsFolder();
QString settingsFile(const QString& name);
QString documentsFolder();
} // namespace Paths
