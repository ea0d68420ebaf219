#pragma once

#include "overlay/OverlayCanvas.h"

#include <QObject>
#include <QPointer>

class OverlaySurface;
class QWindow;
class Timer;

// A borderless, transparent window above all others that never takes a click or the focus.
// Where the platform has a presenter (X11), each flushed frame goes up in a native window the size of
// what was drawn, mapped only while the frame is up, and comes down exactly one period of its hide
// timer after it reached the screen. Elsewhere Qt's window shows the frames.
class OverlayWindow : public QObject {
    Q_OBJECT
public:
    OverlayWindow();
    ~OverlayWindow() override;

    // 0 when the window now exists with that frame, not yet shown; anything else is a failure.
    int create(int left, int top, int width, int height);
    // Moves and resizes the window, as a change of its display asks; raises frameChanged() when that
    // changed anything. The next frame is drawn for the new size.
    void setFrame(const QRect& frame);
    void show();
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

    // The single-shot timer whose action hides this window: a frame flushed while it runs is taken
    // off the screen one period after it appeared, even when that action comes late.
    void setHideTimer(Timer* timer);

    bool isCreated() const;
    bool isShown() const { return isCreated() && m_shown; }
    // Whether a frame of this window is on the screen now.
    bool isMapped() const;
    // Whether the window relies on a compositor for its transparency.
    bool composited() const;
    QWindow* window() const;

private:
    friend class OverlaySurface;
    void surfaceResized();
    void present();
    QPointer<OverlaySurface> m_surface;
    QPointer<Timer> m_hideTimer;
    OverlayCanvas m_canvas;
    quint32 m_native = 0; // the presenter's window, 0 when Qt's window shows the frames
    double m_opacity = 1.0;
    bool m_shown = false;
    bool m_mapped = false;
};
