/*
 * Collects "#name value" lines from the top of a text file into gDirectives, with names
 * lower-cased. Lines starting with ' are skipped, and the first other line ends the scan.
 */
#include "prefs/directiveClass.h"

#include "platform/framework/TextFile.h"

#include <QFile>

// Starts with one default-constructed entry; the functions below only append, so earlier entries
// stay.
QList<directiveClass> gDirectives{directiveClass{}};

void extractDirectivesFromLines(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('\'')))
            continue;
        if (!line.startsWith(QLatin1Char('#')))
            return; // the first other line ends the directives
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        if (space < 0)
            continue;
        gDirectives.append(directiveClass{line.mid(1, space - 1).toLower(), line.mid(space + 1)});
    }
}

bool extractDirectives(const QString& path)
{
    QStringList lines;
    if (!TextFile::readLines(path, lines))
        return false;
    extractDirectivesFromLines(lines);
    return true;
}
