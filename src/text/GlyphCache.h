#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QString>

class QColor;
class QRawFont;

// Qt fills large glyphs as paths at every draw, which costs a flash tens of milliseconds; messages
// come back at the same size, so each glyph is rasterised once and then only copied. The engines of
// one program share one cache.
class GlyphCache {
public:
    struct Glyph {
        QImage image;      // device pixels: coverage only (Alpha8), or a colour glyph premultiplied
        QPoint offset;     // from the glyph's origin, device pixels
        bool mask = false; // coverage, drawn in the text's colour
    };

    // The glyph rasterised at `dpr`; its image is null when it has no ink.
    const Glyph* glyph(const QRawFont& font, quint32 glyph, const QColor& color, qreal dpr);

private:
    bool hasColourBitmaps(const QRawFont& font);
    // Kept small, as coverage a byte a pixel: it stays in memory between flashes.
    QCache<QString, Glyph> m_glyphs{4 * 1024 * 1024}; // bytes
    QHash<QString, bool> m_colourFonts;
};
