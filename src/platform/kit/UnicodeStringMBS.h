#pragma once

#include <QString>

// The same text as Unicode. QString already holds UTF-16, so positions count UTF-16 code units.
QString UnicodeStringMBS(const QString& text);
