#include "platform/kit/OverlayWindowMBS.h"

#include "platform/desktop/NativeOverlay.h"
#include "platform/desktop/OverlaySurface.h"
#include "platform/text/QtTextEngine.h"

#include <QDeadlineTimer>
#include <QGuiApplication>

OverlayWindowMBS::OverlayWindowMBS()
{
    m_context.onFlush = [this] { present(); };
}

OverlayWindowMBS::~OverlayWindowMBS()
{
    delete m_surface.data();
}

int OverlayWindowMBS::Create(int left, int top, int width, int height)
{
    if (width <= 0 || height <= 0 || !qGuiApp)
        return -1;
    delete m_surface.data();
    m_shown = m_mapped = false;
    m_surface = new OverlaySurface(this);
    m_surface->setGeometry(left, top, width, height);
    m_surface->setOpacity(m_opacity);
    m_surface->create();
    if (!m_surface->handle()) {
        delete m_surface.data();
        return -2;
    }
    m_surface->frame = m_surface->geometry();
    m_context.resize(m_surface->size(), m_surface->devicePixelRatio());
    m_composited = NativeOverlay::compositorActive(m_surface);
    // Without a compositor an empty window must show nothing from its first mapping on.
    m_surface->opaque = !m_composited;
    if (!m_composited)
        NativeOverlay::setShape(m_surface, m_context.image(), QRect());
    NativeOverlay::sync();
    return 0;
}

void OverlayWindowMBS::Show()
{
    if (!m_surface)
        return;
    if (!m_shown) {
        useCompositor(NativeOverlay::compositorActive(m_surface));
        // Windows mapped or raised since the last flash must not cover this one.
        NativeOverlay::raise(m_surface);
    }
    m_shown = true;
    if (!m_mapped) {
        // The first mapping takes the window system tens of milliseconds; wait for it here, once,
        // so that no later flash loses part of its time to it.
        m_mapped = true;
        m_surface->show();
        QtTextEngine::warmUp();
        QDeadlineTimer deadline(1000);
        while (!m_surface->isExposed() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
    // Content drawn while hidden shows now; what was cleared goes out with the next flush.
    if (!m_context.content().isEmpty())
        present();
}

void OverlayWindowMBS::Hide()
{
    if (!m_surface)
        return;
    m_shown = false;
    m_context.discard();
    if (!m_mapped)
        return;
    if (m_composited) {
        m_surface->present(m_context.image(), m_context.takeDirty());
    } else {
        NativeOverlay::setShape(m_surface, m_context.image(), QRect());
    }
    NativeOverlay::sync();
}

void OverlayWindowMBS::present()
{
    if (!m_surface || !m_shown)
        return;
    // Without a compositor only what the shape lets through needs its pixels: the text itself.
    const QRect dirty = m_context.takeDirty();
    const QRect painted = m_surface->paint(m_context.image(), m_composited ? dirty : m_context.content());
    if (m_composited) {
        m_surface->flush(painted);
    } else {
        // The X server drops drawing outside a window's shape, so the shape goes first; nothing
        // may show between it and the pixels that fill it.
        const qreal dpr = m_context.image().devicePixelRatio();
        const QRect content = m_context.content();
        const QRect device(QPoint(qFloor(content.x() * dpr), qFloor(content.y() * dpr)),
                           QSize(qCeil(content.width() * dpr), qCeil(content.height() * dpr)));
        NativeOverlay::beginUpdate();
        NativeOverlay::setShape(m_surface, m_context.image(), device);
        m_surface->flush(painted);
        NativeOverlay::endUpdate();
    }
    NativeOverlay::sync();
}

void OverlayWindowMBS::useCompositor(bool composited)
{
    if (composited == m_composited)
        return;
    m_composited = composited;
    m_surface->opaque = !composited;
    if (composited) {
        NativeOverlay::clearShape(m_surface);
    } else {
        NativeOverlay::setShape(m_surface, m_context.image(), QRect());
    }
    // Pixels painted for the other mode must not show in this one.
    m_context.invalidate(QRect(0, 0, m_context.width(), m_context.height()));
}

void OverlayWindowMBS::surfaceResized()
{
    m_context.resize(m_surface->size(), m_surface->devicePixelRatio());
}

void OverlayWindowMBS::setTransparency(double opacity)
{
    m_opacity = opacity;
    if (m_surface)
        m_surface->setOpacity(opacity);
}

int OverlayWindowMBS::Width() const
{
    return m_surface ? m_surface->width() : 0;
}

int OverlayWindowMBS::Height() const
{
    return m_surface ? m_surface->height() : 0;
}

bool OverlayWindowMBS::isCreated() const
{
    return !m_surface.isNull();
}

QWindow* OverlayWindowMBS::window() const
{
    return m_surface;
}
