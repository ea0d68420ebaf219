#pragma once

#include "text/TextEngine.h"

#include <QFont>
#include <QHash>
#include <QTextLayout>
#include <memory>
#include <vector>

// The real text engine: Qt's shaping with font fallback, lines broken at word boundaries and inside
// a word only when it alone is too wide. One size is one pixel of the window's device-independent
// coordinates, which are the points of the window.
class GlyphCache;

class QtTextEngine : public TextEngine {
public:
    // Without a cache of its own to share, the engine makes one.
    explicit QtTextEngine(std::shared_ptr<GlyphCache> glyphs = nullptr);
    ~QtTextEngine() override;
    // Engines that share one glyph cache, made here: the program makes this once.
    static Factory factory();

    int breakLine(const QString& text, const TextStyle& style, int start, double width) override;
    TextMetrics measure(const QString& text, const TextStyle& style, int offset, int length) override;
    QRectF draw(QImage& image, const QString& text, const TextStyle& style, int offset, int length,
                QPointF origin) override;

    static QFont fontFor(const TextStyle& style);
    // Loads the default face and its fallbacks once, so that the first message is laid out as fast
    // as every later one.
    static void warmUp();
    // The glyph runs of a range laid out as one line (tests look at fonts and missing glyphs).
    static QList<QGlyphRun> glyphRuns(const QString& text, const TextStyle& style, int offset, int length);

private:
    // The lines broken so far are kept so that measuring and drawing reuse their shaping. A long
    // message is laid out in chunks from the current line on, so that a layout costs what its
    // lines cost, not what the whole message would.
    struct Chunk {
        std::unique_ptr<QTextLayout> layout;
        int base = 0; // where the chunk starts in the message
        int end = 0;  // where it ends
        bool open = false;
    };
    struct Lines {
        QString text;
        TextStyle style;
        std::vector<Chunk> chunks;
        int next = 0;
        QHash<int, std::pair<int, int>> lineAt; // message position -> chunk, line number
    };
    bool matches(const QString& text, const TextStyle& style) const;
    // Starts a chunk of at least `length` characters at `start`.
    void openChunk(int start, int length);
    // The cached line for exactly this range, if any; its chunk's layout is ended for drawing.
    QTextLine lineFor(const QString& text, const TextStyle& style, int offset, int length, bool forDrawing);
    Lines m_lines;
    std::shared_ptr<GlyphCache> m_glyphs;
};
