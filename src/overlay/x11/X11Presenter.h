#pragma once

#include "overlay/NativeOverlay.h"
#include "overlay/x11/X11OverlayWindows.h"
#ifdef GLIMMERLINE_HAVE_XCB_XFIXES
#include "overlay/x11/X11ScreenWatch.h"
#endif

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The overlay presenter of an X server, Xorg's or a Wayland session's Xwayland: connections of its own
// (one for the shows, one for the hides), and a thread that takes each frame off the screen at its due
// time.
class X11Presenter : public NativeOverlay::Presenter {
public:
    // Null when the server cannot be reached.
    static X11Presenter* open();
    ~X11Presenter() override;

    quint32 createWindow() override;
    void destroyWindow(quint32 window) override;
    bool compositorActive() override;
    quint64 show(quint32 window, const QImage& frame, QPoint at, double opacity, int hideAfterMs) override;
    void hide(quint32 window) override;
    bool mapped(quint32 window) override;

private:
    using Clock = X11OverlayWindows::Clock;
    using Native = X11OverlayWindows::Native;
    X11Presenter(xcb_connection_t* c, xcb_connection_t* h, int number, bool xwayland);

#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
    // When an Xwayland frame goes (under m_mutex): the clearing is to be taken whole frames after the
    // frame that took the frame up; never later than the frame's latest moment. A window mapped anew may
    // be answered for before the compositor shows it (mutter): its clearing goes half a frame before the
    // frame that is to take it. A window that stays mapped is answered for once its new content is on the
    // screen (weston): its clearing goes a whole frame before, so a one-frame flash clears at once. Held
    // pixels (see hold()) are replaced by the send's time alone, whatever the answer.
    Clock::time_point dueOf(const Native& n);
    // The compositor has taken a frame (on the frame clock's thread).
    void taken(xcb_window_t window, uint32_t serial, Clock::time_point at);
    // Compositors differ in what they take up soonest: a window mapped anew (mutter, KWin, sway) or one
    // that stays mapped and is moved into place. A window manager that keeps no stacking order of the X
    // windows puts a newly mapped one wherever it likes, under others or not at all (weston, which also
    // hands a mapped window every click over it): there the window stays mapped. Elsewhere both ways are
    // timed with a window of transparent pixels, which shows nothing. Without a way to time them, the
    // window that stays mapped, which never takes a click on any of them.
    bool chooseParked();
#endif
    // One frame's show, as its steps hand it on.
    struct Show {
        QRect area; // on the screen, device pixels
        int hideAfterMs = -1;
        unsigned losses = 0; // the compositor's losses when the show began
        bool composited = false;
        bool watch = false; // the compositor's paint over the frame is watched
        uint8_t depth = 0;
        std::vector<xcb_rectangle_t> shape; // without a compositor: the cells the text touches
        Clock::time_point sent, shown;      // the map's sending, and the server's answer
    };
    // The window for the frame, made anew where its depth or the screen changed; false when it cannot be.
    bool prepareWindow(Native& n, Show& s);
    // The frame's pixels on the server, at the window's opacity `k` (of 256), blended over what the
    // screen shows where no compositor does it; 0 when nothing would show.
    xcb_pixmap_t framePixmap(Native& n, Show& s, const QImage& frame, QPoint offset, int k);
    // Background, place, stacking and shape, all set before the frame goes up.
    void placeWindow(Native& n, const Show& s, xcb_pixmap_t pixmap);
    // Maps the window (or clears a parked one) and waits for the server, as far as the hide's timing allows.
    void putUp(Native& n, Show& s, xcb_pixmap_t pixmap);
    // Under Xwayland: asks when the compositor takes the frame, and holds its pixels where nothing tells.
    void askWhenTaken(Native& n, const Show& s, bool up);
    // When the frame is to go, from the moment it reached the screen; none for an untimed frame.
    std::optional<Clock::time_point> hideTime(Native& n, const Show& s);
    // The compositor has gone (on the screen watch's thread): a frame it was showing would now show its
    // transparent pixels black, so every such frame goes at once. Later frames are shown without it.
    void compositorGone();
    // Takes the window for a show; null when it is gone.
    Native* claim(quint32 window);
    // Gives the window back after a show, with the frame's due time.
    void release(Native& n, std::optional<Clock::time_point> due);
    // The window's timed frame is off the screen: frameEnded(), once.
    void frameOff(quint32 window, Native& n);
    // Takes each frame off the screen at its due time, on an absolute clock.
    void run();

    static constexpr int kLingerMs = 5;
    double m_copyNsPerPixel = 0; // the server's fastest map and copy of a frame, per pixel (GUI thread)
    xcb_connection_t* m_c;       // the shows'
    xcb_connection_t* m_h;       // the hides'
    X11OverlayWindows m_server;  // the windows' work on the server, over m_c
    const bool m_xwayland;       // a Wayland session's compositor shows the windows
    std::map<quint32, std::unique_ptr<Native>> m_windows;
    std::atomic<unsigned> m_compositorLosses{0};
    quint32 m_nextId = 1;
    std::atomic<quint64> m_nextFrame{1};
    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    bool m_quit = false;
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
    int m_watchMisses = 0; // frames in a row whose paint was not seen (GUI thread)
    int m_learnings = 0;   // clearings made only to learn the compositor's pace (GUI thread)
#endif
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
    uint32_t m_serial = 0;
    struct Taken {
        xcb_window_t window = 0;
        uint32_t serial = 0;
        Clock::time_point at;
    } m_lastTaken;
    std::condition_variable m_takenChanged;
#endif
    std::thread m_thread;
#ifdef GLIMMERLINE_HAVE_XCB_XFIXES
    std::unique_ptr<X11ScreenWatch> m_screenWatch; // last: its handlers use everything above
#endif
};
