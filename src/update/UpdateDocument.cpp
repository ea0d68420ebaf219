/*
 * Text helpers for the update document. Tags are built as plain strings, and values are found by a
 * case-insensitive search, not by parsing. isCurrent() relies on leadingNumber() to turn each
 * dot-separated field into an integer, so any text after a field's digits is ignored.
 */
#include "update/UpdateDocument.h"

#include <QStringList>

#include <limits>

namespace UpdateDocument {

QString startTag(const QString& name)
{
    return QLatin1Char('<') + name + QLatin1Char('>');
}

QString endTag(const QString& name)
{
    return QStringLiteral("</") + name + QLatin1Char('>');
}

QString taggedValue(const QString& document, const QString& name)
{
    const QString start = startTag(name);
    const qsizetype s = document.indexOf(start, 0, Qt::CaseInsensitive);
    if (s < 0)
        return QString();
    const qsizetype from = s + start.size();
    // Searched from just after the start tag. For example, "<V>2.5.0</v>" gives "2.5.0".
    const qsizetype e = document.indexOf(endTag(name), from, Qt::CaseInsensitive);
    if (e < 0)
        return QString();
    return document.mid(from, e - from);
}

qint64 leadingNumber(const QString& field)
{
    qsizetype i = 0;
    while (i < field.size() && (field.at(i) == QLatin1Char(' ') || field.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < field.size() && (field.at(i) == QLatin1Char('+') || field.at(i) == QLatin1Char('-'))) {
        negative = field.at(i) == QLatin1Char('-');
        ++i;
    }
    // A field of twenty digits must not overflow; any number that large differs from ours anyway.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 10 - 10;
    qint64 value = 0;
    for (; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // Once the value reaches the limit, further digits are skipped, so it stays below the
        // qint64 maximum and an overlong field simply compares unequal.
        if (value < limit)
            value = value * 10 + (c.unicode() - '0');
    }
    return negative ? -value : value;
}

bool isCurrent(const QString& version, int major, int minor, int bugFix)
{
    const QStringList fields = version.split(QLatin1Char('.'));
    const int ours[3] = {major, minor, bugFix};
    for (int i = 0; i < 3; ++i) {
        // A missing field reads as 0, so "2.5" matches 2, 5, 0. "2.5.0 beta" also matches, and any
        // fourth field is ignored.
        if (leadingNumber(fields.value(i)) != ours[i])
            return false;
    }
    return true;
}

bool isFree(const QString& freeValue)
{
    return freeValue.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
}

} // namespace UpdateDocument
