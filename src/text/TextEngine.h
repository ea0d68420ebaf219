#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <memory>

class OverlayCanvas;

// What one style asks of the text: the font size in points, the weight, the colour, and whether
// characters the default font lacks may come from other installed fonts.
struct TextStyle {
    double size = 12.0;
    bool bold = false;
    QColor color = Qt::black;
    bool fallback = true;
};

// A line's typographic bounds along the baseline, relative to its origin, and its ascent and descent.
struct TextMetrics {
    double before = 0;
    double after = 0;
    double ascent = 0;
    double descent = 0;
};

// The line breaking, measuring and drawing under the text layout. The real one shapes with Qt;
// tests install one with simple exact metrics so that a layout can be asserted to the point.
class TextEngine {
public:
    virtual ~TextEngine() = default;

    // The start of the next line: the furthest break opportunity at which the text from `start`
    // fits `width`, inside a word only when not even one word fits.
    virtual int breakLine(const QString& text, const TextStyle& style, int start, double width) = 0;
    virtual TextMetrics measure(const QString& text, const TextStyle& style, int offset, int length) = 0;
    // Draws the range as one line, its baseline origin at (x, y) in the context's y-up points.
    virtual void draw(OverlayCanvas& context, const QString& text, const TextStyle& style, int offset,
                      int length, double x, double y) = 0;

    using Factory = std::function<std::unique_ptr<TextEngine>()>;
    // A new engine for one layout.
    static std::unique_ptr<TextEngine> create();
    // Replaces the factory (tests); an empty one restores the real engine. Returns the previous one.
    static Factory setFactory(Factory factory);
};
