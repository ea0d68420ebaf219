/*
 * Holds one shared TextStyle and forwards every setter and getter to it. Create must run first,
 * because each accessor dereferences m_style.
 */
#include "platform/kit/ATSUStyleMBS.h"

void ATSUStyleMBS::Create()
{
    m_style = std::make_shared<TextStyle>();
}

TextStyle& ATSUStyleMBS::style()
{
    return *m_style;
}

void ATSUStyleMBS::setBold(bool bold)
{
    style().bold = bold;
}

bool ATSUStyleMBS::Bold() const
{
    return m_style->bold;
}

void ATSUStyleMBS::setTextColor(const QColor& color)
{
    style().color = color;
}

QColor ATSUStyleMBS::TextColor() const
{
    return m_style->color;
}

void ATSUStyleMBS::setSize(double size)
{
    style().size = size;
}

double ATSUStyleMBS::Size() const
{
    return m_style->size;
}
