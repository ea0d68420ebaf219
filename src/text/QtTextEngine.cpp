#include "text/QtTextEngine.h"

#include "overlay/OverlayCanvas.h"

#include <QCache>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextOption>

namespace {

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

bool usable(const TextStyle& style)
{
    return style.size >= 1.0;
}

// One range laid out as a single line without wrapping.
std::unique_ptr<QTextLayout> singleLine(const QString& text, const TextStyle& style, int offset, int length)
{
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
    QImage image;      // device pixels: coverage only (Alpha8), or a colour glyph premultiplied
    QPoint offset;     // from the glyph's origin, device pixels
    bool mask = false; // coverage, drawn in the text's colour
};

// Kept small, as coverage a byte a pixel: it stays in memory between flashes.
QCache<QString, GlyphImage>& glyphCache()
{
    static QCache<QString, GlyphImage> cache(4 * 1024 * 1024); // bytes
    return cache;
}

// Colour emoji (Noto Color Emoji) are bitmaps without an outline: Qt draws them in their own colours
// as a glyph run. Asking such a font for a glyph's outline first spoils Qt's cached glyph, so the
// kind of font is told by its colour bitmap tables instead.
bool hasColourBitmaps(const QRawFont& font)
{
    static QHash<QString, bool> known;
    const QString key = font.familyName() + QLatin1Char('|') + font.styleName();
    const auto it = known.constFind(key);
    if (it != known.constEnd())
        return *it;
    const bool colour = !font.fontTable("CBLC").isEmpty() || !font.fontTable("sbix").isEmpty();
    known.insert(key, colour);
    return colour;
}

// A colour glyph drawn the way Qt draws it, cut down to its ink (a space has none).
GlyphImage bitmapGlyph(const QRawFont& font, quint32 glyph, const QColor& color, qreal dpr)
{
    GlyphImage result;
    const QList<QPointF> advances = font.advancesForGlyphIndexes(QList<quint32>{glyph});
    const qreal advance = advances.isEmpty() ? 0 : advances.first().x();
    const QRectF box =
        font.boundingRect(glyph) | QRectF(0, -font.ascent(), advance, font.ascent() + font.descent());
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
    result.offset = bounds.topLeft() + ink.topLeft();
    return result;
}

const GlyphImage* glyphImage(const QRawFont& font, quint32 glyph, const QColor& color, qreal dpr)
{
    const bool colour = hasColourBitmaps(font);
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(font.familyName(), font.styleName())
                            .arg(font.pixelSize())
                            .arg(glyph)
                            .arg(colour ? color.rgba() : 0)
                            .arg(dpr)
                            .arg(int(font.weight()));
    if (const GlyphImage* cached = glyphCache().object(key))
        return cached;
    auto* entry = new GlyphImage;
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
    const qsizetype cost = qMax<qsizetype>(64, entry->image.sizeInBytes());
    glyphCache().insert(key, entry, cost);
    return glyphCache().object(key);
}

} // namespace

QFont QtTextEngine::fontFor(const TextStyle& style)
{
    QFont font; // the default face of the desktop
    font.setPixelSize(qMax(1, qRound(style.size)));
    font.setBold(style.bold);
    font.setStyleStrategy(style.fallback ? QFont::PreferDefault : QFont::NoFontMerging);
    return font;
}

bool QtTextEngine::matches(const QString& text, const TextStyle& style) const
{
    if (m_lines.chunks.empty() || m_lines.style.size != style.size || m_lines.style.bold != style.bold ||
        m_lines.style.fallback != style.fallback || m_lines.text.size() != text.size())
        return false;
    // The same message comes back shared at every call; comparing a megabyte each time would cost
    // more than the lines.
    return m_lines.text.constData() == text.constData() || m_lines.text == text;
}

void QtTextEngine::openChunk(int start, int length)
{
    // Only the newest chunk takes lines.
    if (!m_lines.chunks.empty() && m_lines.chunks.back().open) {
        m_lines.chunks.back().layout->endLayout();
        m_lines.chunks.back().open = false;
    }
    const QString& text = m_lines.text;
    Chunk chunk;
    chunk.base = start;
    chunk.end = int(qMin<qsizetype>(text.size(), qsizetype(start) + length));
    chunk.layout = std::make_unique<QTextLayout>(text.mid(start, chunk.end - start), fontFor(m_lines.style));
    QTextOption option = lineOption();
    // The direction of the text from here to its end, as if it were laid out whole.
    option.setTextDirection(QStringView(text).mid(start).isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    chunk.layout->setTextOption(option);
    chunk.layout->setCacheEnabled(true);
    chunk.layout->beginLayout();
    chunk.open = true;
    m_lines.chunks.push_back(std::move(chunk));
    m_lines.next = start;
}

int QtTextEngine::breakLine(const QString& text, const TextStyle& style, int start, double width)
{
    if (start < 0 || start >= text.size() || !usable(style))
        return start;
    if (!matches(text, style)) {
        m_lines.chunks.clear();
        m_lines.lineAt.clear();
        m_lines.text = text;
        m_lines.style = style;
    }
    // A chunk holds a few lines; a line that reaches the chunk's last characters may owe its end to
    // the chunk, not to the width, and is laid out again in the next chunk, which starts with it
    // and is twice as long when the line alone filled this one.
    constexpr int kChunk = 512;
    constexpr int kMargin = 64;
    if (m_lines.chunks.empty() || !m_lines.chunks.back().open || m_lines.next != start)
        openChunk(start, kChunk);
    for (;;) {
        Chunk& chunk = m_lines.chunks.back();
        const int size = chunk.end - chunk.base;
        QTextLine line = chunk.layout->createLine();
        if (!line.isValid() && chunk.end < text.size()) {
            openChunk(start, chunk.base == start ? 2 * size : size);
            continue;
        }
        if (!line.isValid())
            return start;
        line.setLineWidth(qMax(0.0, width));
        line.setPosition(QPointF(0, 0));
        if (line.textLength() <= 0)
            return start;
        const int end = chunk.base + line.textStart() + line.textLength();
        if (chunk.end < text.size() && end > chunk.end - kMargin) {
            openChunk(start, chunk.base == start ? 2 * size : size);
            continue;
        }
        m_lines.lineAt.insert(start, {int(m_lines.chunks.size()) - 1, line.lineNumber()});
        m_lines.next = end;
        return end;
    }
}

QTextLine QtTextEngine::lineFor(const QString& text, const TextStyle& style, int offset, int length,
                                bool forDrawing)
{
    if (!matches(text, style))
        return QTextLine();
    const auto it = m_lines.lineAt.constFind(offset);
    if (it == m_lines.lineAt.constEnd())
        return QTextLine();
    Chunk& chunk = m_lines.chunks[size_t(it->first)];
    QTextLine line = chunk.layout->lineAt(it->second);
    if (line.textLength() != length)
        return QTextLine();
    if (forDrawing && chunk.open) {
        chunk.layout->endLayout();
        chunk.open = false;
    }
    return line;
}

TextMetrics QtTextEngine::measure(const QString& text, const TextStyle& style, int offset, int length)
{
    TextMetrics m;
    if (!usable(style) || offset < 0 || length <= 0 || offset + length > text.size())
        return m;
    QTextLine line = lineFor(text, style, offset, length, false);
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

void QtTextEngine::draw(OverlayCanvas& context, const QString& text, const TextStyle& style, int offset,
                        int length, double x, double y)
{
    if (!usable(style) || offset < 0 || length <= 0 || offset + length > text.size() ||
        context.image().isNull())
        return;
    QTextLine line = lineFor(text, style, offset, length, true);
    std::unique_ptr<QTextLayout> own;
    if (!line.isValid()) {
        own = singleLine(text, style, offset, length);
        line = own->lineAt(0);
    }
    // The context is y-up; Qt draws y-down from the line's top.
    const double baseline = context.height() - y;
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
                const QPointF origin = (topLeft + positions[i]) * dpr;
                const QPoint at = origin.toPoint() + glyph->offset;
                QImage tile = glyph->image;
                if (glyph->mask) {
                    tile = QImage(glyph->image.size(), QImage::Format_ARGB32_Premultiplied);
                    tile.fill(style.color);
                    QPainter tint(&tile);
                    tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                    tint.drawImage(0, 0, glyph->image);
                }
                tile.setDevicePixelRatio(dpr);
                painter.drawImage(QPointF(at) / dpr, tile);
                ink |= QRectF(QPointF(at) / dpr, QSizeF(tile.size()) / dpr);
            }
        }
    }
    context.touched(ink);
}

void QtTextEngine::warmUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString sample = QString::fromUtf8("Glimmerline Ωμέγα Привет שלום 日本語 한국어");
    OverlayCanvas scratch;
    scratch.resize(QSize(64, 64), 1.0);
    QtTextEngine engine;
    TextStyle style;
    style.size = 32;
    const int next = engine.breakLine(sample, style, 0, 1e6);
    engine.measure(sample, style, 0, next);
    engine.draw(scratch, sample, style, 0, next, 0, 16);
}

QList<QGlyphRun> QtTextEngine::glyphRuns(const QString& text, const TextStyle& style, int offset, int length)
{
    std::unique_ptr<QTextLayout> layout = singleLine(text, style, offset, length);
    return layout->lineAt(0).glyphRuns();
}
