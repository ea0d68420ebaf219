#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <Qt>
#include <memory>

class QWindow;

// What an overlay window needs from the window system beyond Qt; one implementation per platform.
namespace NativeOverlay {

Qt::WindowFlags windowFlags();

// Shows overlay frames on its own connection to the window system, independent of the program's event
// loop: each frame in a window of its own size, mapped only while it is up (in a Wayland session,
// parked as one transparent pixel between flashes). Null where the platform has none; Qt's window then
// shows the frames.
class Presenter : public QObject {
    Q_OBJECT
public:
    // A new, unmapped overlay; 0 on failure.
    virtual quint32 createWindow() = 0;
    virtual void destroyWindow(quint32 window) = 0;
    // True when windows are composited, so per-pixel transparency works.
    virtual bool compositorActive() = 0;
    // Puts `frame` (premultiplied ARGB, device pixels) on the screen with its top-left at `at` (global
    // device pixels), at `opacity`, above every other window, and returns once the window system has
    // carried it out. With `hideAfterMs` >= 0 the frame goes again that long after that moment,
    // whatever the caller's thread is doing then, and frameEnded() says so. An empty or fully
    // transparent frame maps nothing; timed, it ends at once. Returns the frame's number, which
    // frameEnded() names.
    virtual quint64 show(quint32 window, const QImage& frame, QPoint at, double opacity, int hideAfterMs) = 0;
    // Takes the window's frame off the screen now, or at its due time when one is set and still ahead.
    virtual void hide(quint32 window) = 0;
    // Whether the window's frame is on the screen.
    virtual bool mapped(quint32 window) = 0;

signals:
    // A timed frame of `window` is off the screen: at its due time, taken down by hide() or a new
    // frame, or because the compositor went. Once for each timed frame, none for a destroyed window's.
    // Raised on whichever thread took the frame down, often the presenter's own: connect queued.
    void frameEnded(quint32 window, quint64 frame);
};

// The presenter of this session, or null where the platform has none. It opens its connections and its
// thread here: the application makes it once at start-up and hands it to its overlays, which it outlives.
std::unique_ptr<Presenter> openPresenter();

} // namespace NativeOverlay
