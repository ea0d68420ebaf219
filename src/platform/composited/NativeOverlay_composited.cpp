#include "platform/desktop/NativeOverlay.h"

#include <QWindow>

// macOS and Windows: the window server always composites, so per-pixel transparency and opacity
// just work and no shape is needed.
Qt::WindowFlags NativeOverlay::windowFlags()
{
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
           Qt::WindowDoesNotAcceptFocus;
}

void NativeOverlay::raise(QWindow* window)
{
    if (window)
        window->raise();
}

bool NativeOverlay::compositorActive(QWindow*)
{
    return true;
}

void NativeOverlay::setShape(QWindow*, const QImage&, const QRect&) {}

void NativeOverlay::clearShape(QWindow*) {}

void NativeOverlay::beginUpdate() {}

void NativeOverlay::endUpdate() {}

void NativeOverlay::sync() {}
