#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One "#key value" line of the settings file.
struct SettingLine {
    QString key; // lower case
    QString value;
};

// The "#key value" lines at the top of a file: lines starting with ' are skipped, the first line that
// is neither ends them, a line without a space is no setting.
QList<SettingLine> parseSettingLines(const QStringList& lines);

// The same read from `path`; nothing when there is no path or the file cannot be opened.
std::optional<QList<SettingLine>> readSettingLines(const QString& path);
