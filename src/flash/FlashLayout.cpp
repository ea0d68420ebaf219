#include "flash/FlashLayout.h"

#include "text/TextEngine.h"

#include <algorithm>

namespace {
// Plain weight; characters the default font lacks come from other installed fonts.
TextStyle flashStyle(double size, const QColor& color)
{
    TextStyle style;
    style.size = size;
    style.bold = false;
    style.color = color;
    style.fallback = true;
    return style;
}
} // namespace

FlashLayout FlashLayout::fit(const QString& text, int relativeSize, int scale, QSize window,
                             TextEngine& engine)
{
    const int width = window.width();
    const int height = window.height();
    const int length = int(text.size());
    const int lineWidth = width - 20;
    int points = 30; // the font step, before Scale
    TextStyle style = flashStyle(0, Qt::black);

    QList<int> lineEnds, lineHeights, lineSpaces; // lineSpaces: what is left of the line's width
    int count = 0;
    double descent = 0;
    for (;;) {
        style.size = double(points) * scale;
        const double relative = double(relativeSize) + 3;
        if (relative < points) {
            points = int(std::max(relative, -1e6)); // a wild negative entry must not overflow
            style.size = double(points) * scale;
        }

        // More lines change nothing once these cannot fit: a pass that will shrink stops at the first
        // line past 95 % of the height, the last pass (at the floor) once past the whole height,
        // where the cut keeps only the lines that fit. A long message costs what its shown lines do.
        const bool lastPass = points - 1 < 10;
        int start = 0;
        while (start < length) {
            const int end = qBound(start, engine.breakLine(text, style, start, lineWidth), length);
            if (end == start)
                break;
            const TextMetrics m = engine.measure(text, style, start, end - start);
            lineEnds.append(end);
            lineHeights.append(int(m.descent + m.ascent));
            lineSpaces.append(int(lineWidth - m.advance));
            descent = m.descent;
            count = count + 1;
            start = end;
            if (lastPass ? height < lineHeights[0] * count : 0.95 * height < double(lineHeights[0]) * count)
                break;
        }

        // Nothing to lay out: no size can help, and there is no first line to fit.
        if (count == 0)
            break;
        if (0.95 * height < double(lineHeights[0]) * count) {
            points = points - 1;
            if (points < 10) {
                if (height < lineHeights[0] * count)
                    count = height / lineHeights[0];
                break;
            }
            lineEnds.clear();
            lineHeights.clear();
            lineSpaces.clear();
            count = 0;
            continue;
        }
        break;
    }

    FlashLayout result;
    result.size = style.size;
    // The block is centred on the first line's height; each line steps down by its own.
    double y = count > 0 ? (height - double(lineHeights[0]) * (count - 1)) / 2 : 0;
    int start = 0;
    for (int i = 0; i < count; ++i) {
        result.lines.append(
            {start, lineEnds[i], double(14 + lineSpaces[i] / 2), y - descent + double(lineHeights[i]) / 2});
        y = y + lineHeights[i];
        start = lineEnds[i];
    }
    return result;
}

QRectF FlashLayout::draw(QImage& image, TextEngine& engine, const QString& text, const QColor& color,
                         QPointF offset) const
{
    const TextStyle style = flashStyle(size, color);
    QRectF painted;
    for (const FlashLine& line : lines)
        painted |= engine.draw(image, text, style, line.start, line.end - line.start,
                               QPointF(line.x, line.baseline) + offset);
    return painted;
}
