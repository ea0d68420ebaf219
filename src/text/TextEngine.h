#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

class QImage;

// What one style asks of the text: the font size in points, the weight, the colour, and whether
// characters the default font lacks may come from other installed fonts.
struct TextStyle {
    double size = 12.0;
    bool bold = false;
    QColor color = Qt::black;
    bool fallback = true;
};

// How much room a line takes: its advance along the baseline from its origin (trailing spaces not
// counted), and its ascent and descent.
struct TextMetrics {
    double advance = 0;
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
    // Draws the range as one line into `image`, its baseline origin at `origin` (points, y down), and
    // returns the area it painted, in points.
    virtual QRectF draw(QImage& image, const QString& text, const TextStyle& style, int offset, int length,
                        QPointF origin) = 0;

    // Makes a new engine for one layout: an engine keeps the lines of the message it lays out.
    using Factory = std::function<std::unique_ptr<TextEngine>()>;
};
