/*
 * Returns the text unchanged, since a QString already holds UTF-16.
 */
#include "platform/UnicodeStringMBS.h"

QString UnicodeStringMBS(const QString& text)
{
    return text;
}
