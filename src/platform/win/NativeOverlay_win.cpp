/*
 * Windows overlay hooks. The window is a frameless, always-on-top tool window that takes no input
 * or focus. Compositing is always reported active, so the shape, update and sync calls do nothing.
 */
#include "platform/NativeOverlay.h"

#include <QWindow>

// The window server always composites here: per-pixel transparency and opacity just work.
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
