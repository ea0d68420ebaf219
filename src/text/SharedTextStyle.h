#pragma once

#include "text/TextEngine.h"

#include <memory>

// A text style shared by the layouts it is applied to: a later change of size reaches them too.
class SharedTextStyle {
public:
    // A new style with the text system's defaults.
    void Create();
    void setBold(bool bold);
    bool Bold() const;
    void setTextColor(const QColor& color);
    QColor TextColor() const;
    // Points.
    void setSize(double size);
    double Size() const;

    std::shared_ptr<TextStyle> data() const { return m_style; }

private:
    TextStyle& style();
    std::shared_ptr<TextStyle> m_style = std::make_shared<TextStyle>();
};
