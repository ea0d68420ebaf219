#pragma once

#include "overlay/OverlayCanvas.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

class OverlaySurface;
class QWindow;
namespace NativeOverlay {
class Presenter;
}

// A borderless, transparent window above all others that never takes a click or the focus.
// Where the platform has a presenter (X11, a Wayland compositor's overlay layer), each frame goes up in a
// native window the size of what was drawn, mapped only while the frame is up, and the presenter's own
// thread takes it down exactly its time after it reached the screen and says so. Elsewhere Qt's window
// shows the frames and the window's own precise timer takes them down.
class OverlayWindow : public QObject {
    Q_OBJECT
public:
    // With a presenter (which outlives the window) its native windows show the frames; without one,
    // Qt's window does.
    explicit OverlayWindow(NativeOverlay::Presenter* presenter = nullptr);
    ~OverlayWindow() override;

    // 0 when the window now exists with that frame, not yet shown; anything else is a failure.
    int create(int left, int top, int width, int height);
    // Moves and resizes the window, as a change of its display asks; raises frameChanged() when that
    // changed anything. The next frame is drawn for the new size.
    void setFrame(const QRect& frame);
    void show();
    // Takes the frame down now (a presenter keeps a timed one to its due time) and ends the flash's
    // time without flashEnded().
    void hide();
    // Opacity of the whole window, 0 to 1.
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    int width() const;
    int height() const;
    OverlayCanvas* canvas() { return &m_canvas; }
    const OverlayCanvas* canvas() const { return &m_canvas; }

    // Raised whenever the window's frame changes.
    virtual void frameChanged() {}

    // Puts what the canvas holds up for `duration` from the moment it reaches the screen; then the
    // window is hidden and flashEnded() follows. A frame flushed while the time runs goes for the same
    // duration; a new showFor() starts the time again.
    void showFor(std::chrono::milliseconds duration);
    // Whether a flash's time runs, and the duration it was given.
    bool isFlashing() const { return m_flashing; }
    std::chrono::milliseconds flashDuration() const { return m_duration; }

    bool isCreated() const;
    bool isShown() const { return isCreated() && m_shown; }
    // Whether a frame of this window is on the screen now.
    bool isMapped() const;
    // Whether the window relies on a compositor for its transparency.
    bool composited() const;
    QWindow* window() const;

signals:
    // The flash's time ran out and the window is hidden: the presenter has taken the last frame off the
    // screen at its due time, or, without a presenter, Qt's window has shown the hide.
    void flashEnded();

private:
    friend class OverlaySurface;
    void surfaceResized();
    void present();
    void onFrameEnded(quint32 window, quint64 frame);
    void endFlash();
    NativeOverlay::Presenter* const m_presenter;
    QPointer<OverlaySurface> m_surface;
    // Without a presenter, the flash's time on the GUI's clock, started before the frame's flush.
    QTimer m_end;
    std::chrono::milliseconds m_duration{0};
    bool m_flashing = false;
    quint64 m_frame = 0; // the presenter's number of the frame whose end ends the flash; 0 when none
    OverlayCanvas m_canvas;
    quint32 m_native = 0; // the presenter's window, 0 when Qt's window shows the frames
    double m_opacity = 1.0;
    bool m_shown = false;
    bool m_mapped = false;
};
