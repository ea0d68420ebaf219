/*
 * Rasterises each glyph once per font, size, weight, device scale and glyph index, and keeps the
 * results in a cost-bounded QCache. Outline glyphs become Alpha8 coverage masks that are tinted at
 * draw time. Glyphs from fonts with colour bitmap tables are drawn by Qt in the given colour and
 * cropped to their ink; hasColourBitmaps picks the path and caches its answer per family and
 * style.
 */
#include "text/GlyphCache.h"

#include <QColor>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTransform>

namespace {

// A colour glyph drawn the way Qt draws it, cut down to its ink (a space has none).
GlyphCache::Glyph bitmapGlyph(const QRawFont& font, quint32 glyph, const QColor& color, qreal dpr)
{
    GlyphCache::Glyph result;
    const QList<QPointF> advances = font.advancesForGlyphIndexes(QList<quint32>{glyph});
    const qreal advance = advances.isEmpty() ? 0 : advances.first().x();
    // The glyph's box is joined with its advance-wide, ascent-to-descent cell, so a bitmap whose
    // reported box is too small is still drawn whole.
    const QRectF box =
        font.boundingRect(glyph) | QRectF(0, -font.ascent(), advance, font.ascent() + font.descent());
    // At dpr 2, a box at (0, -20) sized 30 by 25 maps to (0, -40) sized 60 by 50, and the 2-pixel
    // margin makes it (-2, -42) sized 64 by 54.
    const QRect bounds = QTransform::fromScale(dpr, dpr).mapRect(box).toAlignedRect().adjusted(-2, -2, 2, 2);
    if (bounds.isEmpty())
        return result;
    QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes({glyph});
        run.setPositions({QPointF(0, 0)});
        QPainter p(&image);
        p.translate(-bounds.topLeft());
        p.scale(dpr, dpr);
        p.setPen(color);
        p.drawGlyphRun(QPointF(0, 0), run);
    }
    // Finds the smallest rectangle holding every pixel with non-zero alpha; right stays -1 when no
    // pixel has any.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x])) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    }
    if (right < 0)
        return result;
    const QRect ink(QPoint(left, top), QPoint(right, bottom));
    result.image = image.copy(ink);
    // The offset is measured from the glyph's origin, because image (0,0) stood at
    // bounds.topLeft().
    result.offset = bounds.topLeft() + ink.topLeft();
    return result;
}

} // namespace

// Colour emoji (Noto Color Emoji) are bitmaps without an outline: Qt draws them in their own colours
// as a glyph run. Asking such a font for a glyph's outline first spoils Qt's cached glyph, so the
// kind of font is told by its colour bitmap tables instead.
bool GlyphCache::hasColourBitmaps(const QRawFont& font)
{
    const QString key = font.familyName() + QLatin1Char('|') + font.styleName();
    const auto it = m_colourFonts.constFind(key);
    if (it != m_colourFonts.constEnd())
        return *it;
    const bool colour = !font.fontTable("CBLC").isEmpty() || !font.fontTable("sbix").isEmpty();
    m_colourFonts.insert(key, colour);
    return colour;
}

const GlyphCache::Glyph* GlyphCache::glyph(const QRawFont& font, quint32 glyph, const QColor& color,
                                           qreal dpr)
{
    const bool colour = hasColourBitmaps(font);
    // The colour is in the key only for colour fonts; a mask is tinted when drawn, so one entry
    // serves every colour.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(font.familyName(), font.styleName())
                            .arg(font.pixelSize())
                            .arg(glyph)
                            .arg(colour ? color.rgba() : 0)
                            .arg(dpr)
                            .arg(int(font.weight()));
    if (const Glyph* cached = m_glyphs.object(key))
        return cached;
    auto* entry = new Glyph;
    const QPainterPath path = colour ? QPainterPath() : font.pathForGlyph(glyph);
    if (!path.isEmpty()) {
        const QRect bounds = QTransform::fromScale(dpr, dpr)
                                 .mapRect(path.boundingRect())
                                 .toAlignedRect()
                                 .adjusted(-1, -1, 1, 1);
        if (!bounds.isEmpty()) {
            QImage coverage(bounds.size(), QImage::Format_ARGB32_Premultiplied);
            coverage.fill(Qt::transparent);
            QPainter p(&coverage);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(-bounds.topLeft());
            p.scale(dpr, dpr);
            p.fillPath(path, Qt::black);
            p.end();
            entry->image = coverage.convertToFormat(QImage::Format_Alpha8);
            entry->offset = bounds.topLeft();
            entry->mask = true;
        }
    } else if (colour) {
        *entry = bitmapGlyph(font, glyph, color, dpr);
    }
    // A glyph with no ink still gets an entry, with a null image, so it is not rasterised again;
    // the floor of 64 makes such entries count against the cache.
    const qsizetype cost = qMax<qsizetype>(64, entry->image.sizeInBytes());
    m_glyphs.insert(key, entry, cost);
    // Looked up again rather than returning entry, because QCache deletes at insert an object
    // costing more than its whole capacity, which gives null here. A later insert may also evict
    // any entry, so the pointer holds only until the next call.
    return m_glyphs.object(key);
}
