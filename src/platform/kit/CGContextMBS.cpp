/*
 * Provides a y-up drawing surface in points, backed by a premultiplied image at the device pixel
 * ratio. It tracks two rectangles: dirty, which still has to be presented, and content, which
 * bounds what has been drawn. Every live instance registers its address, so fromHandle turns an
 * integer back into a pointer only while that instance exists.
 */
#include "platform/kit/CGContextMBS.h"

#include <QPainter>
#include <QSet>

namespace {
QSet<const CGContextMBS*>& contexts()
{
    static QSet<const CGContextMBS*> set;
    return set;
}
} // namespace

CGContextMBS::CGContextMBS()
{
    contexts().insert(this);
}

CGContextMBS::~CGContextMBS()
{
    contexts().remove(this);
}

CGContextMBS* CGContextMBS::fromHandle(qintptr handle)
{
    auto* context = reinterpret_cast<CGContextMBS*>(handle);
    // Addresses of destroyed or unknown contexts are never returned.
    return contexts().contains(context) ? context : nullptr;
}

void CGContextMBS::resize(const QSize& points, qreal devicePixelRatio)
{
    m_size = points;
    if (points.isEmpty()) {
        m_image = QImage();
    } else {
        // A 200×50-point surface at dpr 2 gets a 400×100-pixel image.
        m_image = QImage(points * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(devicePixelRatio);
        m_image.fill(Qt::transparent);
    }
    // After a resize the whole surface is dirty and nothing is drawn.
    m_dirty = QRect(QPoint(0, 0), points);
    m_content = QRect();
}

void CGContextMBS::ClearRect(const QRectF& rect)
{
    // Only pixels inside the drawn area can change; the rest is transparent already.
    const QRectF down(rect.x(), m_size.height() - rect.y() - rect.height(), rect.width(), rect.height());
    const QRect area = down.toAlignedRect() & m_content;
    if (area.isEmpty() || m_image.isNull())
        return;
    {
        QPainter p(&m_image);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(area, Qt::transparent);
    }
    m_dirty |= area;
    // Content is emptied only when the clear covers all of it; a partial clear keeps the bounding
    // box.
    if (down.toAlignedRect().contains(m_content))
        m_content = QRect();
}

void CGContextMBS::discard()
{
    ClearRect(QRectF(0, 0, m_size.width(), m_size.height()));
}

void CGContextMBS::touched(const QRectF& area)
{
    // Clipped to the surface, so drawing past an edge never grows either rectangle beyond it.
    const QRect bounds = area.toAlignedRect() & QRect(QPoint(0, 0), m_size);
    m_dirty |= bounds;
    m_content |= bounds;
}

QRect CGContextMBS::takeDirty()
{
    const QRect d = m_dirty;
    m_dirty = QRect();
    return d;
}

void CGContextMBS::Flush()
{
    if (onFlush)
        onFlush();
}
