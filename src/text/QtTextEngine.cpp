/*
 * Breaks a message into lines with Qt's QTextLayout, then measures and draws those lines while
 * reusing the shaping done when breaking them. breakLine lays the message out in chunks that start
 * at the requested line and records, for each line start, its chunk and line number. measure and
 * draw look a range up through lineFor and lay it out alone when the range was not broken here
 * with the same text and style. Drawing paints each glyph from the shared glyph cache and tints
 * mask glyphs with the style's colour. A new text or style in breakLine drops every held line.
 */
#include "text/QtTextEngine.h"

#include "text/GlyphCache.h"

#include <QCache>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextOption>

namespace {

// The options every layout here starts from; openChunk replaces the direction with the one of the
// rest of the message, and singleLine turns wrapping off.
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
    // Sizes under one are refused by every entry point: breakLine returns start, measure returns
    // zero metrics and draw paints nothing.
    return style.size >= 1.0;
}

// One range laid out as a single line without wrapping.
std::unique_ptr<QTextLayout> singleLine(const QString& text, const TextStyle& style, int offset, int length)
{
    // The range is copied out, so positions in this layout count from `offset`; the caller owns
    // the layout, and the line taken from it is read only while the layout lives.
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

} // namespace

QtTextEngine::QtTextEngine(std::shared_ptr<GlyphCache> glyphs)
    : m_glyphs(glyphs ? std::move(glyphs) : std::make_shared<GlyphCache>())
{
}

QtTextEngine::~QtTextEngine() = default;

TextEngine::Factory QtTextEngine::factory()
{
    // The cache is made once, when factory() runs, and captured, so every engine this factory
    // makes shares it.
    return [glyphs = std::make_shared<GlyphCache>()] { return std::make_unique<QtTextEngine>(glyphs); };
}

QFont QtTextEngine::fontFor(const TextStyle& style)
{
    QFont font; // the default face of the desktop
    // Rounded to whole pixels and kept at least 1: 12.4 gives 12, and 0.3 gives 1.
    font.setPixelSize(qMax(1, qRound(style.size)));
    font.setBold(style.bold);
    // NoFontMerging keeps every glyph in the default face, so characters it lacks are not taken
    // from another font.
    font.setStyleStrategy(style.fallback ? QFont::PreferDefault : QFont::NoFontMerging);
    return font;
}

bool QtTextEngine::matches(const QString& text, const TextStyle& style) const
{
    // With no chunks nothing is held, so nothing matches; the size check is a cheap reject before
    // the pointer or content comparison.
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
        // The previous chunk's layout is ended, so its lines stay readable but take no more; only
        // the newest layout is ever between beginLayout and endLayout.
        m_lines.chunks.back().layout->endLayout();
        m_lines.chunks.back().open = false;
    }
    const QString& text = m_lines.text;
    Chunk chunk;
    chunk.base = start;
    // Clamped to the message: a 512-unit chunk at 900 in a 1000-unit message ends at 1000, and
    // qsizetype keeps start plus length from overflowing int.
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
    // Where breakLine expects its next call; a call at any other start opens a new chunk there.
    m_lines.next = start;
}

int QtTextEngine::breakLine(const QString& text, const TextStyle& style, int start, double width)
{
    // Out-of-range starts and unusable styles make no progress, so the caller sees start come
    // back.
    if (start < 0 || start >= text.size() || !usable(style))
        return start;
    // A different text or style drops every chunk and line record, and the text is kept by value
    // for later matches.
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
    // Consecutive calls continue the open chunk; a first call, a jump, or a chunk closed for
    // drawing opens one at start.
    if (m_lines.chunks.empty() || !m_lines.chunks.back().open || m_lines.next != start)
        openChunk(start, kChunk);
    for (;;) {
        Chunk& chunk = m_lines.chunks.back();
        const int size = chunk.end - chunk.base;
        QTextLine line = chunk.layout->createLine();
        if (!line.isValid() && chunk.end < text.size()) {
            // The chunk ran out before the message did: a new chunk starts at start, twice as long
            // (512 becomes 1024) when this one already began there, and the same size otherwise.
            openChunk(start, chunk.base == start ? 2 * size : size);
            continue;
        }
        // No line and no text left: the end of the message.
        if (!line.isValid())
            return start;
        // A negative width is treated as zero.
        line.setLineWidth(qMax(0.0, width));
        line.setPosition(QPointF(0, 0));
        // An empty line is no progress.
        if (line.textLength() <= 0)
            return start;
        // Line positions count from the chunk; adding base gives message positions, so base 512,
        // textStart 40 and textLength 60 give 612.
        const int end = chunk.base + line.textStart() + line.textLength();
        // Example: in a 2000-unit message, a chunk 0 to 512 has its margin from 448, so a line
        // ending at 470 may have been cut by the chunk and is laid out again in a 0 to 1024 chunk.
        if (chunk.end < text.size() && end > chunk.end - kMargin) {
            openChunk(start, chunk.base == start ? 2 * size : size);
            continue;
        }
        // Keyed by the line's start, which measure and draw receive as offset; the chunk index
        // stays valid because chunks only grow until the text changes.
        m_lines.lineAt.insert(start, {int(m_lines.chunks.size()) - 1, line.lineNumber()});
        m_lines.next = end;
        return end;
    }
}

QTextLine QtTextEngine::lineFor(const QString& text, const TextStyle& style, int offset, int length,
                                bool forDrawing)
{
    // Only an exact hit counts: the same text and style, a line recorded at offset, and the same
    // length; anything else gives an invalid line.
    if (!matches(text, style))
        return QTextLine();
    const auto it = m_lines.lineAt.constFind(offset);
    if (it == m_lines.lineAt.constEnd())
        return QTextLine();
    Chunk& chunk = m_lines.chunks[size_t(it->first)];
    QTextLine line = chunk.layout->lineAt(it->second);
    if (line.textLength() != length)
        return QTextLine();
    // The chunk's layout is ended before its line is drawn; since a closed chunk takes no lines,
    // breakLine's next call opens a new chunk.
    if (forDrawing && chunk.open) {
        chunk.layout->endLayout();
        chunk.open = false;
    }
    return line;
}

TextMetrics QtTextEngine::measure(const QString& text, const TextStyle& style, int offset, int length)
{
    TextMetrics m;
    // An empty range, or one past the end of the text, gives zero metrics.
    if (!usable(style) || offset < 0 || length <= 0 || offset + length > text.size())
        return m;
    QTextLine line = lineFor(text, style, offset, length, false);
    std::unique_ptr<QTextLayout> own;
    if (!line.isValid()) {
        own = singleLine(text, style, offset, length);
        // `own` keeps the fallback layout alive while `line` is read from it.
        line = own->lineAt(0);
    }
    m.advance = line.naturalTextWidth();
    m.ascent = line.ascent();
    m.descent = line.descent();
    return m;
}

QRectF QtTextEngine::draw(QImage& image, const QString& text, const TextStyle& style, int offset, int length,
                          QPointF origin)
{
    // A null image, an empty or out-of-range range, or an unusable style paints nothing and
    // returns an empty rectangle.
    if (!usable(style) || offset < 0 || length <= 0 || offset + length > text.size() || image.isNull())
        return QRectF();
    QTextLine line = lineFor(text, style, offset, length, true);
    std::unique_ptr<QTextLayout> own;
    if (!line.isValid()) {
        own = singleLine(text, style, offset, length);
        line = own->lineAt(0);
    }
    // Qt places a line by its top-left corner.
    const QPointF topLeft(origin.x() - line.x(), origin.y() - line.ascent() - line.y());
    // Glyph positions are in points; multiplied by the image's device pixel ratio they become
    // pixels, and each tile lands on a whole pixel.
    const qreal dpr = image.devicePixelRatio();
    QRectF ink;
    QPainter painter(&image);
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            // The cache is asked by font, glyph index, colour and ratio; a glyph it does not give,
            // or one with an empty image, is skipped.
            const GlyphCache::Glyph* glyph = m_glyphs->glyph(font, glyphs[i], style.color, dpr);
            if (!glyph || glyph->image.isNull())
                continue;
            const QPointF at = (topLeft + positions[i]) * dpr;
            // The pen position is rounded before the glyph's own offset is added, so the tile's
            // corner sits on the pixel grid.
            const QPoint corner = at.toPoint() + glyph->offset;
            QImage tile = glyph->image;
            // A mask glyph holds only coverage: DestinationIn keeps, of a tile filled with the
            // colour, just the mask's alpha, giving the glyph in that colour.
            if (glyph->mask) {
                tile = QImage(glyph->image.size(), QImage::Format_ARGB32_Premultiplied);
                tile.fill(style.color);
                QPainter tint(&tile);
                tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                tint.drawImage(0, 0, glyph->image);
            }
            tile.setDevicePixelRatio(dpr);
            painter.drawImage(QPointF(corner) / dpr, tile);
            // The union of the tiles' rectangles, converted back to points, is the painted area
            // returned.
            ink |= QRectF(QPointF(corner) / dpr, QSizeF(tile.size()) / dpr);
        }
    }
    return ink;
}

void QtTextEngine::warmUp()
{
    static bool done = false;
    // A function-local flag makes every later call return at once.
    if (done)
        return;
    done = true;
    // Text in several scripts, run through a throwaway engine that breaks, measures and draws it
    // into a scratch image, so the face and its fallbacks are loaded now.
    const QString sample = QString::fromUtf8("Glimmerline Ωμέγα Привет שלום 日本語 한국어");
    QImage scratch(64, 64, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QtTextEngine engine;
    TextStyle style;
    style.size = 32;
    // A width of 1e6 lets the whole sample fit on one line, so next is its end.
    const int next = engine.breakLine(sample, style, 0, 1e6);
    engine.measure(sample, style, 0, next);
    engine.draw(scratch, sample, style, 0, next, QPointF(0, 48));
}

QList<QGlyphRun> QtTextEngine::glyphRuns(const QString& text, const TextStyle& style, int offset, int length)
{
    // Laid out anew on each call, apart from the engine's held lines.
    std::unique_ptr<QTextLayout> layout = singleLine(text, style, offset, length);
    return layout->lineAt(0).glyphRuns();
}
