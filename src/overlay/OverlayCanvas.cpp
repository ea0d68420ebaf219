/*
 * Holds the overlay's drawing image and two rectangles in points: m_dirty, what must reach the
 * screen at the next flush, and m_content, the bounds of everything drawn. image() allocates the
 * image only on first use. Painters report their areas through touched(). clear(), release() and
 * resize() turn drawn areas dirty, and the window collects them with takeDirty() before copying
 * them out.
 */
#include "overlay/OverlayCanvas.h"

#include "base/SparseImage.h"

#include <QPainter>

OverlayCanvas::OverlayCanvas() = default;
OverlayCanvas::~OverlayCanvas() = default;

void OverlayCanvas::resize(const QSize& points, qreal devicePixelRatio)
{
    m_size = points;
    m_dpr = devicePixelRatio;
    m_image = QImage();
    // A new size makes the whole window dirty, since the old image is dropped with it.
    m_dirty = QRect(QPoint(0, 0), points);
    m_content = QRect();
}

QImage& OverlayCanvas::image()
{
    if (!m_image.isNull() || m_size.isEmpty())
        return m_image;
    // A full-screen image costs what the text covers, and goes back to the system at release().
    m_image = SparseImage::create(m_size * m_dpr);
    m_image.setDevicePixelRatio(m_dpr);
    return m_image;
}

void OverlayCanvas::release()
{
    if (!m_content.isEmpty())
        m_dirty |= m_content;
    m_content = QRect();
    m_image = QImage();
}

void OverlayCanvas::clear(const QRectF& rect)
{
    // Only pixels inside the drawn area can change; the rest is transparent already.
    const QRect area = rect.toAlignedRect() & m_content;
    if (area.isEmpty() || m_image.isNull())
        return;
    {
        QPainter p(&m_image);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(area, Qt::transparent);
    }
    m_dirty |= area;
    // Content shrinks only when the cleared rect covers all of it; a partial clear keeps the old
    // bounds.
    if (rect.toAlignedRect().contains(m_content))
        m_content = QRect();
}

void OverlayCanvas::discard()
{
    clear(QRectF(0, 0, m_size.width(), m_size.height()));
}

void OverlayCanvas::touched(const QRectF& area)
{
    // Clipped to the window, so content and dirty never reach outside the image.
    const QRect bounds = area.toAlignedRect() & QRect(QPoint(0, 0), m_size);
    m_dirty |= bounds;
    m_content |= bounds;
}

QRect OverlayCanvas::takeDirty()
{
    const QRect d = m_dirty;
    m_dirty = QRect();
    return d;
}

void OverlayCanvas::flush()
{
    if (onFlush)
        onFlush();
}
