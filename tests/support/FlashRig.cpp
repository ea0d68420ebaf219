/*
 * StandInEngine answers layout questions with fixed arithmetic, while RecordingEngine passes them
 * on to the Qt engine. Both append each break, measure and draw to a shared EngineLog. FlashRig
 * builds the program fixture, empty settings and its own FlashScheduler in setUp(). A case then
 * makes overlays with the chosen engine factory, flashes one message and reads the main overlay's
 * ink bounds back. tearDown() frees all of these and restores the Qt factory.
 */
#include "support/FlashRig.h"

#include <QGlyphRun>
#include <QImage>
#include <QRawFont>

namespace {

// Trailing spaces take no room: "ab  " gives 2, "   " gives 0.
int visibleLength(const QString& s)
{
    int n = int(s.size());
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return n;
}

// Returns the index just past the last whole word, with the spaces after it, that fits in width at
// advance per unit. For "aa bb cc" with advance 5 and width 27: "aa" needs 10, giving 3; "aa bb"
// needs 25, giving 6; "aa bb cc" needs 40 and stops the scan, so 6 is returned. If no word fits,
// it breaks inside the word after width/advance units, at least one: width 12 and advance 5 give
// start+2.
int nextLine(const QString& text, double advance, int start, double width)
{
    const int N = int(text.size());
    int best = -1;
    for (int i = start; i < N; ++i) {
        if (text.at(i) != QLatin1Char(' ') && (i + 1 == N || text.at(i + 1) == QLatin1Char(' '))) {
            if ((i + 1 - start) * advance > width)
                break;
            int end = i + 1;
            while (end < N && text.at(end) == QLatin1Char(' '))
                ++end;
            best = end;
        }
    }
    if (best > 0)
        return best;
    int fit = int(width / advance);
    return qMin(N, start + qMax(1, fit));
}

} // namespace

int StandInEngine::breakLine(const QString& text, const TextStyle& style, int start, double width)
{
    // A size of zero or less makes no progress: start itself is returned, and the call is still
    // logged.
    const int next = style.size <= 0 ? start : nextLine(text, style.size / 2, start, width);
    m_log->breaks << EngineLog::Break{style.size, start, width, next};
    return next;
}

TextMetrics StandInEngine::measure(const QString& text, const TextStyle& style, int offset, int length)
{
    const QString range = text.mid(offset, length);
    bool tall = false;
    for (QChar c : range)
        tall = tall || c.unicode() > 0xFF;
    TextMetrics m;
    // For size 20 and "hi ": the advance is 2×10 = 20, the ascent 15, or 30 with a character above
    // U+00FF, and the descent 5.
    m.advance = visibleLength(range) * style.size / 2;
    m.ascent = style.size * (tall ? 1.5 : 0.75);
    m.descent = style.size / 4;
    m_log->measures << m;
    return m;
}

QRectF StandInEngine::draw(QImage& image, const QString&, const TextStyle& style, int offset, int length,
                           QPointF origin)
{
    m_log->draws << EngineLog::Drawn{&image, style.size, offset, length, origin.x(), origin.y()};
    return QRectF();
}

int RecordingEngine::breakLine(const QString& text, const TextStyle& style, int start, double width)
{
    const int next = QtTextEngine::breakLine(text, style, start, width);
    m_log->breaks << EngineLog::Break{style.size, start, width, next};
    return next;
}

TextMetrics RecordingEngine::measure(const QString& text, const TextStyle& style, int offset, int length)
{
    const TextMetrics m = QtTextEngine::measure(text, style, offset, length);
    m_log->measures << m;
    return m;
}

QRectF RecordingEngine::draw(QImage& image, const QString& text, const TextStyle& style, int offset,
                             int length, QPointF origin)
{
    m_log->draws << EngineLog::Drawn{&image, style.size, offset, length, origin.x(), origin.y()};
    // Shaped with the very style the layout gave, font matching included.
    for (const QGlyphRun& run : QtTextEngine::glyphRuns(text, style, offset, length)) {
        m_log->drawnFamilies << run.rawFont().familyName();
        // Glyph index 0 is a font's missing-glyph glyph, so each 0 counts as a character with no
        // glyph in the chosen font.
        m_log->missingGlyphs += int(run.glyphIndexes().count(0));
    }
    return QtTextEngine::draw(image, text, style, offset, length, origin);
}

void FlashRig::setUp()
{
    m_desktop = &m_program.setup();
    // Each case starts with an empty log and empty settings, in list order, so the scheduler
    // flashes messages in the order they are given.
    m_log = EngineLog();
    m_settings.setValues({});
    m_settings.setOrder(Settings::Order::ListOrder);
    m_scheduler = std::make_unique<FlashScheduler>(m_settings);
    // No flash runs out while a case looks at it.
    m_scheduler->setTimeOnScreen(60000);
}

void FlashRig::tearDown()
{
    m_scheduler.reset();
    // QPointer gives null for an overlay that is already gone, and deleting null does nothing.
    delete m_main.data();
    delete m_external.data();
    m_program.teardown();
    // Later cases start again with the Qt engine, whatever this case chose.
    useEngines(QtTextEngine::factory());
}

FlashOverlay* FlashRig::makeMain(int width, int height)
{
    auto* w = new FlashOverlay(m_engines);
    if (w->create(0, 0, width, height) != 0)
        qFatal("overlay window not created");
    m_main = w;
    // Both overlays are passed each time; m_external is still null until makeExternal().
    m_scheduler->setOverlays(m_main, m_external);
    return w;
}

FlashOverlay* FlashRig::makeExternal()
{
    // The main display is 1000×600 at the origin and the external one 500×300 to its right. The
    // overlay is created over exactly that second frame.
    m_desktop->frames = {QRect(0, 0, 1000, 600), QRect(1000, 0, 500, 300)};
    auto* w = new FlashOverlay(m_engines);
    if (w->create(1000, 0, 500, 300) != 0)
        qFatal("overlay window not created");
    m_external = w;
    m_scheduler->setOverlays(m_main, m_external);
    return w;
}

void FlashRig::flash(const QString& text, int fontSize, int scale)
{
    m_settings.setFontSize(fontSize);
    m_scheduler->setScale(scale);
    m_scheduler->setMessages({text});
    m_scheduler->flashNextMessage();
}

// Unions every pixel whose alpha is above zero, in device pixels, then divides by the device pixel
// ratio. With ratio 2, ink over pixels 10 to 29 gives points 5 to 14.
QRect FlashRig::ink() const
{
    const QImage& image = m_main->canvas()->image();
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) > 0)
                bounds |= QRect(x, y, 1, 1);
    }
    const qreal dpr = image.devicePixelRatio();
    return QRect(QPoint(int(bounds.left() / dpr), int(bounds.top() / dpr)),
                 QPoint(int(bounds.right() / dpr), int(bounds.bottom() / dpr)));
}
