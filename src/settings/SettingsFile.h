#pragma once

#include <QList>
#include <QString>

// One "#key value" line of a directive file.
class SettingLine {
public:
    QString name; // the key, lower case
    QString text; // the value
};

// Parsed directives; index 0 holds an empty element, parsed ones follow in file order.
extern QList<SettingLine> gSettingLines;

// Parses the directive file at `path` into gSettingLines. False when there is no path or the file
// cannot be opened, true otherwise however many directives were found.
bool readSettingLines(const QString& path);

// The same rules over lines already read (for tests and fuzzing).
void parseSettingLines(const QStringList& lines);
