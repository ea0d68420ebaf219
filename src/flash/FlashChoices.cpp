#include "flash/FlashChoices.h"

#include "base/Random.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace FlashChoices {

int timeOnScreenPeriod(const QString& setting)
{
    for (const TimeOnScreen& choice : kTimeOnScreen)
        if (setting.compare(QLatin1String(choice.setting), Qt::CaseInsensitive) == 0)
            return choice.period;
    return kTimeOnScreen[0].period;
}

bool isRandomOrder(const QString& mode)
{
    return mode.compare(QLatin1String("Random"), Qt::CaseInsensitive) == 0;
}

int nextRow(int count, bool random, int& position, Random& generator)
{
    if (count <= 0)
        return -1;
    if (random)
        return generator.between(0, count - 1);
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
        clusters.prepend(text.mid(start, end - start));
        start = end;
    }
    return clusters.join(QString());
}

} // namespace FlashChoices
