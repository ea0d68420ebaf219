#include "settings/SettingsFile.h"

#include "base/TextFile.h"

QList<SettingLine> parseSettingLines(const QStringList& lines)
{
    QList<SettingLine> settings;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('\'')))
            continue;
        if (!line.startsWith(QLatin1Char('#')))
            break;
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        if (space < 0)
            continue;
        settings.append(SettingLine{line.mid(1, space - 1).toLower(), line.mid(space + 1)});
    }
    return settings;
}

std::optional<QList<SettingLine>> readSettingLines(const QString& path)
{
    QStringList lines;
    if (!TextFile::readLines(path, lines))
        return std::nullopt;
    return parseSettingLines(lines);
}
