/*
 * Lays out, measures and draws text with Qt. breakLine keeps one QTextLayout open in m_lines
 * across calls, so the lines of one text are cut in order by a single layout, and it records where
 * each line starts. measure and draw reuse a recorded line when both offset and length match;
 * otherwise they lay the range out alone. draw paints each glyph from a cache of pre-rasterised
 * images into the context's image, then reports the inked area. Drawing from the stored layout
 * closes it, so the next breakLine starts a new layout.
 */
#include "platform/QtTextEngine.h"

#include "platform/CGContextMBS.h"

#include <QCache>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextOption>

namespace {

// Wraps at word boundaries, or inside a word when the word alone is wider than the line.
QTextOption lineOption()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Each line starts at its origin whatever its direction; the caller centres it.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    // A message in a right-to-left script reads as a right-to-left paragraph.
    option.setTextDirection(Qt::LayoutDirectionAuto);
    return option;
}

// Each public entry rejects sizes below 1: breakLine returns its start, measure returns empty
// metrics and draw draws nothing.
bool usable(const TextStyle& style)
{
    return style.size >= 1.0;
}

// One range laid out as a single line without wrapping.
std::unique_ptr<QTextLayout> singleLine(const QString& text, const TextStyle& style, int offset, int length)
{
    // Only the range is copied, so positions in this layout count from the range's start.
    auto layout = std::make_unique<QTextLayout>(text.mid(offset, length), QtTextEngine::fontFor(style));
    QTextOption option = lineOption();
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid())
        line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

// Qt fills large glyphs as paths at every draw, which costs a flash tens of milliseconds; messages
// come back at the same size, so each glyph is rasterised once and then only copied.
struct GlyphImage {
    QImage image;  // premultiplied, in the text colour, device pixels
    QPoint offset; // from the glyph's origin, device pixels
};

QCache<QString, GlyphImage>& glyphCache()
{
    // The cost is counted in bytes, so the cache holds at most 64 MiB of glyph images before
    // QCache evicts the least recently used.
    static QCache<QString, GlyphImage> cache(64 * 1024 * 1024); // bytes
    return cache;
}

const GlyphImage* glyphImage(const QRawFont& font, quint32 glyph, const QColor& color, qreal dpr)
{
    // The key holds everything that changes the pixels: face, pixel size, glyph, colour, device
    // pixel ratio and weight.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(font.familyName(), font.styleName())
                            .arg(font.pixelSize())
                            .arg(glyph)
                            .arg(color.rgba())
                            .arg(dpr)
                            .arg(int(font.weight()));
    if (const GlyphImage* cached = glyphCache().object(key))
        return cached;
    auto* entry = new GlyphImage;
    const QPainterPath path = font.pathForGlyph(glyph);
    // The bounds are scaled to device pixels, rounded outward and grown by one pixel for the
    // antialiased edge. For example, path bounds (0.2, -10.5, 6×11) at dpr 2 become (0.4, -21,
    // 12×22), which aligns to (0, -21, 13×22) and is then adjusted to (-1, -22, 15×24).
    const QRect bounds =
        QTransform::fromScale(dpr, dpr).mapRect(path.boundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
    // A glyph with no outline, such as a space, keeps a null image but is still cached, so its
    // path is not fetched again.
    if (!path.isEmpty() && !bounds.isEmpty()) {
        entry->image = QImage(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        entry->image.fill(Qt::transparent);
        QPainter p(&entry->image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-bounds.topLeft());
        p.scale(dpr, dpr);
        p.fillPath(path, color);
        entry->offset = bounds.topLeft();
    }
    // Empty entries cost 64, so they still count toward the limit.
    const qsizetype cost = qMax<qsizetype>(64, entry->image.sizeInBytes());
    glyphCache().insert(key, entry, cost);
    // The entry is read back from the cache because insert deletes an object whose cost exceeds
    // the whole cache; draw then skips that glyph.
    return glyphCache().object(key);
}

} // namespace

QFont QtTextEngine::fontFor(const TextStyle& style)
{
    QFont font; // the default face of the desktop
    // The pixel size is rounded and kept at least 1, so 12.4 becomes 12.
    font.setPixelSize(qMax(1, qRound(style.size)));
    font.setBold(style.bold);
    // Without fallback, glyphs missing from the desktop face are not taken from other fonts.
    font.setStyleStrategy(style.fallback ? QFont::PreferDefault : QFont::NoFontMerging);
    return font;
}

bool QtTextEngine::matches(const QString& text, const TextStyle& style) const
{
    // Colour is not compared: it affects only drawing, and the glyph cache keys on it.
    return m_lines.layout && m_lines.style.size == style.size && m_lines.style.bold == style.bold &&
           m_lines.style.fallback == style.fallback && m_lines.text == text;
}

void QtTextEngine::restart(const QString& text, const TextStyle& style, int start)
{
    // A layout that is still open is ended before it is replaced.
    if (m_lines.layout && m_lines.open)
        m_lines.layout->endLayout();
    m_lines.text = text;
    m_lines.style = style;
    m_lines.base = start;
    // The layout holds the text from `start` onward, so its positions are relative to base.
    m_lines.layout = std::make_unique<QTextLayout>(text.mid(start), fontFor(style));
    m_lines.layout->setTextOption(lineOption());
    m_lines.layout->setCacheEnabled(true);
    m_lines.layout->beginLayout();
    m_lines.open = true;
    m_lines.next = start;
    m_lines.lineAt.clear();
}

int QtTextEngine::breakLine(const QString& text, const TextStyle& style, int start, double width)
{
    if (start < 0 || start >= text.size() || !usable(style))
        return start;
    if (!matches(text, style) || !m_lines.open || m_lines.next != start)
        restart(text, style, start);
    QTextLine line = m_lines.layout->createLine();
    if (!line.isValid())
        return start;
    line.setLineWidth(qMax(0.0, width));
    line.setPosition(QPointF(0, 0));
    if (line.textLength() <= 0)
        return start;
    // The line is keyed by its absolute start for lineFor.
    m_lines.lineAt.insert(start, line.lineNumber());
    // Converts back to an absolute index. For example, with base 0, textStart 12 and length 8, the
    // next line starts at 20.
    m_lines.next = m_lines.base + line.textStart() + line.textLength();
    return m_lines.next;
}

QTextLine QtTextEngine::lineFor(const QString& text, const TextStyle& style, int offset, int length) const
{
    if (!matches(text, style))
        return QTextLine();
    // Both offset and length must match a recorded line; any other range is laid out alone by the
    // caller.
    const auto it = m_lines.lineAt.constFind(offset);
    if (it == m_lines.lineAt.constEnd())
        return QTextLine();
    QTextLine line = m_lines.layout->lineAt(*it);
    if (line.textLength() != length)
        return QTextLine();
    return line;
}

TextMetrics QtTextEngine::measure(const QString& text, const TextStyle& style, int offset, int length)
{
    TextMetrics m;
    if (!usable(style) || offset < 0 || length <= 0 || offset + length > text.size())
        return m;
    QTextLine line = lineFor(text, style, offset, length);
    std::unique_ptr<QTextLayout> own;
    if (!line.isValid()) {
        own = singleLine(text, style, offset, length);
        line = own->lineAt(0);
    }
    m.before = 0;
    m.after = line.naturalTextWidth();
    m.ascent = line.ascent();
    m.descent = line.descent();
    return m;
}

void QtTextEngine::draw(CGContextMBS& context, const QString& text, const TextStyle& style, int offset,
                        int length, double x, double y)
{
    if (!usable(style) || offset < 0 || length <= 0 || offset + length > text.size() ||
        context.image().isNull())
        return;
    QTextLine line = lineFor(text, style, offset, length);
    std::unique_ptr<QTextLayout> own;
    if (line.isValid()) {
        // Closes the shared layout, so a later breakLine starts afresh.
        if (m_lines.open) {
            m_lines.layout->endLayout();
            m_lines.open = false;
        }
    } else {
        own = singleLine(text, style, offset, length);
        line = own->lineAt(0);
    }
    // The context is y-up; Qt draws y-down from the line's top.
    const double baseline = context.height() - y;
    // Top of the line: a baseline of 80 with an ascent of 24 gives 56. The line's own position is
    // subtracted so the glyphs land at x.
    const QPointF topLeft(x - line.x(), baseline - line.ascent() - line.y());
    QRectF ink;
    {
        QImage& image = context.image();
        const qreal dpr = image.devicePixelRatio();
        QPainter painter(&image);
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                const GlyphImage* glyph = glyphImage(font, glyphs[i], style.color, dpr);
                if (!glyph || glyph->image.isNull())
                    continue;
                // Glyph positions are relative to the line's top-left. They are scaled to device
                // pixels and rounded to a whole pixel, and the rasterised offset is added after
                // rounding.
                const QPointF origin = (topLeft + positions[i]) * dpr;
                const QPoint at = origin.toPoint() + glyph->offset;
                QImage tile = glyph->image;
                tile.setDevicePixelRatio(dpr);
                // The painter works in logical units, so the device position is divided back, and
                // the tile's ratio makes it cover its exact pixel size.
                painter.drawImage(QPointF(at) / dpr, tile);
                // Collects the logical rectangle of every tile; touched() marks it as dirty and as
                // content.
                ink |= QRectF(QPointF(at) / dpr, QSizeF(tile.size()) / dpr);
            }
        }
    }
    context.touched(ink);
}

void QtTextEngine::warmUp()
{
    // Runs once per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString sample = QString::fromUtf8("Glimmerline Ωμέγα Привет שלום 日本語 한국어");
    CGContextMBS scratch;
    scratch.resize(QSize(64, 64), 1.0);
    QtTextEngine engine;
    TextStyle style;
    style.size = 32;
    // A width of 1e6 keeps the whole sample on one line, so `next` is its end.
    const int next = engine.breakLine(sample, style, 0, 1e6);
    engine.measure(sample, style, 0, next);
    engine.draw(scratch, sample, style, 0, next, 0, 16);
}

QList<QGlyphRun> QtTextEngine::glyphRuns(const QString& text, const TextStyle& style, int offset, int length)
{
    // Uses a new single-line layout each call and leaves m_lines untouched.
    std::unique_ptr<QTextLayout> layout = singleLine(text, style, offset, length);
    return layout->lineAt(0).glyphRuns();
}
