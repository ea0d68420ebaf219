/*
 * Makes the flash cycle's choices without touching any window: the on-screen period for a Time On
 * Screen setting, the next row to show, and whether a message comes out reversed. nextRow and
 * maybeReversed draw from the caller's Random.
 */
#include "flash/FlashChoices.h"

#include "base/Random.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace FlashChoices {

int timeOnScreenPeriod(Settings::TimeOnScreen setting)
{
    for (const TimeOnScreen& choice : kTimeOnScreen)
        if (choice.setting == setting)
            return choice.period;
    // An unlisted setting falls back to the first entry, Normal's 36 ms.
    return kTimeOnScreen[0].period;
}

int nextRow(int count, bool random, int& position, Random& generator)
{
    if (count <= 0)
        return -1;
    if (random)
        return generator.between(0, count - 1);
    // Example: with count 3 and position 2, the step gives 3, which is past the last row, so it
    // wraps to 0.
    position += 1;
    if (position > count - 1)
        position = 0;
    return position;
}

QString maybeReversed(const QString& text, bool randomReverse, Random& generator)
{
    if (randomReverse && generator.between(0, 99) > 49)
        return reversedText(text);
    return text;
}

QString reversedText(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    QStringList clusters;
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        // Prepending each cluster as it closes puts the last one first: "ab" becomes "ba".
        clusters.prepend(text.mid(start, end - start));
        start = end;
    }
    return clusters.join(QString());
}

} // namespace FlashChoices
