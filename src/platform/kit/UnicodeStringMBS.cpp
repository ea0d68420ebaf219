/*
 * Returns the same text, since QString positions already count UTF-16 units.
 */
#include "platform/kit/UnicodeStringMBS.h"

QString UnicodeStringMBS(const QString& text)
{
    return text;
}
