#include "overlay/NativeOverlay.h"

// macOS and Windows: the window server always composites, so Qt's own window shows the frames with
// per-pixel transparency and opacity.
Qt::WindowFlags NativeOverlay::windowFlags()
{
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
           Qt::WindowDoesNotAcceptFocus;
}

NativeOverlay::Presenter* NativeOverlay::Presenter::instance()
{
    return nullptr;
}
