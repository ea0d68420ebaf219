#pragma once

#include "settings/Settings.h"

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

// The settings file: the one place that knows its text, both ways. Twelve "#Name value" lines, each
// key once, in a fixed order.
class SettingsFile {
public:
    // The file's settings: the defaults when it cannot be read; otherwise every key it holds over the
    // defaults. A number that cannot be read keeps its default, one outside its control's range is
    // taken to the nearest end. A file that is no regular file or above Settings::kMaxFileBytes is not
    // read, and `refused` (when given) says why.
    static Settings::Values read(const QString& path, QString* refused = nullptr);
    // The lines' settings over the defaults, a later line over an earlier one.
    static Settings::Values fromLines(const QList<SettingLine>& lines);
    // The twelve lines of the file, in its order.
    static QStringList lines(const Settings::Values& values);
    // Writes the file, making its folder when missing. False when it could not be written, with the
    // reason in `error`; it is then left as it was. A file that read() refuses is never replaced.
    static bool write(const QString& path, const Settings::Values& values, QString* error = nullptr);

    // The text colour as the file has it: red, green and blue separated by tabs; a missing part reads
    // 0, one outside 0 to 255 the nearest end.
    static QColor colorFromText(const QString& text);
    static QString colorText(const QColor& color);

private:
    struct Key {
        const char* name;
        void (*read)(Settings::Values&, const QString&);
        QString (*write)(const Settings::Values&);
    };
    static const QList<Key>& keys();
};
