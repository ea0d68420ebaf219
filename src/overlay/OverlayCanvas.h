#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <functional>

// What an overlay window shows: an image of the window's size (points, origin at the top-left corner,
// y down), made when drawing starts and let go with release(): its pages cost memory only where
// something is drawn; only flush shows it.
class OverlayCanvas {
public:
    OverlayCanvas();
    ~OverlayCanvas();
    OverlayCanvas(const OverlayCanvas&) = delete;
    OverlayCanvas& operator=(const OverlayCanvas&) = delete;

    // Every pixel inside becomes fully transparent.
    void clear(const QRectF& rect);
    // Makes everything drawn since the last flush visible on screen.
    void flush();
    // The image drawn into: device pixels, y down, its device pixel ratio set; fully transparent when
    // nothing was drawn since the last release.
    QImage& image();
    const QImage& image() const { return m_image; }
    // Lets the image go; nothing drawn is kept.
    void release();
    // Size in points.
    int width() const { return m_size.width(); }
    int height() const { return m_size.height(); }
    // Whoever paints into image() reports the area it touched, in points, y down.
    void touched(const QRectF& area);

    // The window's side: size, what changed since the last flush, where anything is drawn at all.
    void resize(const QSize& points, qreal devicePixelRatio);
    QRect takeDirty();
    // The area must reach the screen again at the next flush.
    void invalidate(const QRect& area) { m_dirty |= area; }
    QRect dirty() const { return m_dirty; }
    QRect content() const { return m_content; }
    // Clears everything drawn; the cleared area becomes dirty.
    void discard();
    std::function<void()> onFlush;

private:
    QImage m_image;
    qreal m_dpr = 1.0;
    QSize m_size;
    QRect m_dirty;   // points, y down
    QRect m_content; // bounds of all non-transparent pixels, points, y down
};
