#include "settings/SettingsFile.h"

#include "base/TextFile.h"

#include <QFile>

QList<SettingLine> gSettingLines{SettingLine{}};

void parseSettingLines(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('\'')))
            continue;
        if (!line.startsWith(QLatin1Char('#')))
            return; // the first other line ends the directives
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        if (space < 0)
            continue;
        gSettingLines.append(SettingLine{line.mid(1, space - 1).toLower(), line.mid(space + 1)});
    }
}

bool readSettingLines(const QString& path)
{
    QStringList lines;
    if (!TextFile::readLines(path, lines))
        return false;
    parseSettingLines(lines);
    return true;
}
