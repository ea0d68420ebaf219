#include "overlay/OverlaySurface.h"

#include "overlay/NativeOverlay.h"
#include "overlay/OverlayWindow.h"

#include <QPainter>
#include <QResizeEvent>

OverlaySurface::OverlaySurface(OverlayWindow* owner) : m_owner(owner), m_store(this)
{
    setSurfaceType(QSurface::RasterSurface);
    QSurfaceFormat format;
    format.setAlphaBufferSize(8); // asks X11 for a 32-bit visual
    setFormat(format);
    setFlags(NativeOverlay::windowFlags());
}

void OverlaySurface::present(const QImage& image, const QRect& area)
{
    flush(paint(image, area));
}

QRect OverlaySurface::paint(const QImage& image, const QRect& area)
{
    const QRect target = area & QRect(QPoint(0, 0), size());
    if (target.isEmpty() || image.isNull())
        return QRect();
    if (m_store.size() != size())
        m_store.resize(size());
    const qreal dpr = image.devicePixelRatio();
    const QRect source(QPoint(qFloor(target.x() * dpr), qFloor(target.y() * dpr)),
                       QSize(qCeil(target.width() * dpr), qCeil(target.height() * dpr)));
    m_store.beginPaint(target);
    {
        QPainter p(m_store.paintDevice());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QRectF(target), image, QRectF(source));
    }
    m_store.endPaint();
    return target;
}
void OverlaySurface::flush(const QRect& area)
{
    // An empty shape makes the window count as obscured, yet it is mapped and takes the pixels.
    if (m_exposedOnce && !area.isEmpty())
        m_store.flush(area);
}

void OverlaySurface::exposeEvent(QExposeEvent*)
{
    if (!isExposed())
        return;
    m_exposedOnce = true;
    // Everything is on the screen afterwards: nothing is left for the next flush to repeat.
    OverlayCanvas* context = m_owner->canvas();
    context->takeDirty();
    present(context->image(), QRect(QPoint(0, 0), size()));
}

void OverlaySurface::resizeEvent(QResizeEvent*)
{
    boundsMaybeChanged();
}

void OverlaySurface::moveEvent(QMoveEvent*)
{
    boundsMaybeChanged();
}

void OverlaySurface::boundsMaybeChanged()
{
    // Only a real change of the frame counts, not the events that confirm the frame we set.
    if (geometry() == frame)
        return;
    const bool resized = geometry().size() != frame.size();
    frame = geometry();
    if (resized)
        m_owner->surfaceResized();
    m_owner->frameChanged();
}
