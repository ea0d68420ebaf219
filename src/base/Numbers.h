#pragma once

#include <QString>
#include <optional>

// The number at the start of a text: leading spaces and tabs skipped, an optional sign, digits, an
// optional fraction and exponent. 0 when no number starts there, so " 40" reads 40 and "abc" 0.
double leadingNumber(const QString& text);
// The same, but nothing when no number starts there (or it is beyond a double), so that a reader can
// tell "0" from "abc".
std::optional<double> findLeadingNumber(const QString& text);

// leadingNumber with the fraction dropped, as stored into an integer.
int leadingInt(const QString& text);
std::optional<int> findLeadingInt(const QString& text);

// "###,###,###": thousands grouped with the locale's separator, zero shown as an empty text.
QString formatCount(qint64 count);
