#pragma once

#include "platform/kit/CGContextMBS.h"

#include <QObject>
#include <QPointer>

class OverlaySurface;
class QWindow;

// A borderless, transparent window above all others that never takes a click or the focus.
// Once shown it stays mapped and exposed: hiding takes its content off the screen, so that the next
// flush shows the next frame at once instead of waiting for the window system to map it again.
class OverlayWindowMBS : public QObject {
    Q_OBJECT
public:
    OverlayWindowMBS();
    ~OverlayWindowMBS() override;

    // 0 when the window now exists with that frame, not yet shown; anything else is a failure.
    int Create(int left, int top, int width, int height);
    void Show();
    void Hide();
    // Opacity of the whole window, 0 to 1.
    void setTransparency(double opacity);
    double Transparency() const { return m_opacity; }
    int Width() const;
    int Height() const;
    CGContextMBS* Context() { return &m_context; }
    const CGContextMBS* Context() const { return &m_context; }

    // Raised whenever the window's frame changes.
    virtual void WindowBoundsChanged() {}

    bool isCreated() const;
    bool isShown() const { return isCreated() && m_shown; }
    // Whether the window relies on a compositor for its transparency (false: a shape mask).
    bool composited() const { return m_composited; }
    QWindow* window() const;

private:
    friend class OverlaySurface;
    void surfaceResized();
    void present();
    void useCompositor(bool composited);
    QPointer<OverlaySurface> m_surface;
    CGContextMBS m_context;
    double m_opacity = 1.0;
    bool m_shown = false;
    bool m_mapped = false;
    bool m_composited = true;
};
