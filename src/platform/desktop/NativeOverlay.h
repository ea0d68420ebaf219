#pragma once

#include <QImage>
#include <QRect>
#include <Qt>

class QWindow;

// What an overlay window needs from the window system beyond Qt; one implementation per platform.
namespace NativeOverlay {

Qt::WindowFlags windowFlags();
// Puts the window above every other window.
void raise(QWindow* window);
// True when windows are composited, so per-pixel transparency and window opacity work.
bool compositorActive(QWindow* window);
// Without a compositor only the pixels of `image` (device pixels) with enough alpha inside `bounds`
// show; an empty `bounds` shows nothing.
void setShape(QWindow* window, const QImage& image, const QRect& bounds);
// The whole window shows again.
void clearShape(QWindow* window);
// Between these two, no other client's request is carried out: a new shape and the pixels that fill
// it reach the screen together.
void beginUpdate();
void endUpdate();
// Sends what is pending and returns once the window system has carried it all out.
void sync();

} // namespace NativeOverlay
