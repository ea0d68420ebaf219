/*
 * Reads and writes the fields of one TextStyle held by a shared pointer, so every holder of data()
 * sees each change; Create puts a fresh default style in its place, and earlier holders keep the
 * old one.
 */
#include "text/SharedTextStyle.h"

void SharedTextStyle::Create()
{
    m_style = std::make_shared<TextStyle>();
}

TextStyle& SharedTextStyle::style()
{
    return *m_style;
}

void SharedTextStyle::setBold(bool bold)
{
    style().bold = bold;
}

bool SharedTextStyle::Bold() const
{
    return m_style->bold;
}

void SharedTextStyle::setTextColor(const QColor& color)
{
    style().color = color;
}

QColor SharedTextStyle::TextColor() const
{
    return m_style->color;
}

void SharedTextStyle::setSize(double size)
{
    style().size = size;
}

double SharedTextStyle::Size() const
{
    return m_style->size;
}
