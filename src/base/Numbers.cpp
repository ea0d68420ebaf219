#include "base/Numbers.h"

#include <QLocale>
#include <cmath>
#include <limits>

double leadingNumber(const QString& text)
{
    return findLeadingNumber(text).value_or(0.0);
}

std::optional<double> findLeadingNumber(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    // The sign belongs to the converted text, so "-4" gives -4.
    const qsizetype start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    auto isDigit = [&](qsizetype k) {
        return k < n && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9');
    };
    qsizetype digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    // Digits on either side of the point count, so ".5" reads 0.5, while "." or "-." finds no
    // digits and reads as no number.
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (isDigit(i)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    // An exponent is taken only with digits after it, so "3e" and "3e+" read 3.
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        if (isDigit(j)) {
            while (isDigit(j))
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    // A value too large for a double, such as "1e999", gives no number.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int leadingInt(const QString& text)
{
    return findLeadingInt(text).value_or(0);
}

std::optional<int> findLeadingInt(const QString& text)
{
    const std::optional<double> number = findLeadingNumber(text);
    if (!number)
        return std::nullopt;
    // Truncation goes toward zero: "-2.7" becomes -2.
    const double v = std::trunc(*number);
    // Out-of-range values saturate instead of overflowing.
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

QString formatCount(qint64 count)
{
    if (count == 0)
        return QString();
    QLocale locale;
    // Clearing the flag forces grouping, so 1234567 prints as "1,234,567" in an English locale.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(count);
}
