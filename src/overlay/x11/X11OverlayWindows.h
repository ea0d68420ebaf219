#pragma once

#include <QImage>
#include <QLoggingCategory>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include <xcb/xcb.h>
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
#include "overlay/x11/X11PaintWatch.h"
#endif
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
#include "overlay/x11/FrameClock_x11.h"
#endif

// glimmerline.overlay, defined with the overlay's window flags.
Q_DECLARE_LOGGING_CATEGORY(lcOverlay)

// The overlay windows on the presenter's connection to the server: making one, reading what a frame will
// cover, the frame's pixmap, and taking the frame off the screen again, unmapped or parked. The presenter
// decides when.
class X11OverlayWindows {
public:
    using Clock = std::chrono::steady_clock;

    struct Native {
        xcb_window_t id = 0;
        uint8_t depth = 0;
        uint16_t width = 0, height = 0;
        // What the frame covers, while it is up without a compositor.
        QImage below;
        xcb_pixmap_t restore = 0;
        xcb_pixmap_t frame = 0;
        // The window's own pixels that showed the frame, kept from the server's freeing while the compositor
        // may still be to read them (see hold()).
        xcb_pixmap_t held = 0;
        std::atomic<bool> mapped{false};    // also read by mapped() while a show or the hide thread works
        bool cleared = false;               // the frame is off the screen, the window not yet unmapped
        bool busy = false;                  // a show is putting a frame up
        std::optional<QRect> watched;       // the frame's area, while the compositor's paints are watched
        std::vector<xcb_rectangle_t> cells; // what the text touches, with a compositor
        double cellPixels = 0;
        std::optional<Clock::time_point> due;
        quint64 timedFrame = 0; // the number of the timed frame up, until it is off the screen
        // Under Xwayland: the request that asks when the compositor has taken the frame, and its answer.
        uint32_t serial = 0;
        std::optional<Clock::time_point> taken;
        Clock::duration hideAfter{};
        Clock::time_point sent, latest;
        QSize madeFor; // the screen's size when the window was made
    };

    // On the screen `number` of `c`, which stays the caller's.
    X11OverlayWindows(xcb_connection_t* c, int number);
    X11OverlayWindows(const X11OverlayWindows&) = delete;
    X11OverlayWindows& operator=(const X11OverlayWindows&) = delete;

    xcb_screen_t* screen() const { return m_screen; }
    // The selection a compositor of this screen owns.
    xcb_atom_t compositorAtom() const { return m_cmAtom; }
    xcb_visualid_t argbVisual() const { return m_argbVisual; }
    xcb_colormap_t argbColormap() const { return m_argbColormap; }
    // Whether windows stay mapped, parked between flashes (see X11Presenter::chooseParked()).
    bool parked() const { return m_parked; }
    void setParked(bool parked) { m_parked = parked; }
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
    // The compositor's paints, watched for every window made from now on; null without.
    X11PaintWatch* paintWatch() const
    {
        return m_watch.get();
    }
    void setPaintWatch(std::unique_ptr<X11PaintWatch> watch)
    {
        m_watch = std::move(watch);
    }
#endif
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
    // When the compositor takes each window's frames; null without.
    FrameClock* frameClock() const
    {
        return m_frames.get();
    }
    void setFrameClock(std::unique_ptr<FrameClock> frames)
    {
        m_frames = std::move(frames);
    }
#endif

    // Tells the compositors that read the window's type (sway, KWin) that it takes no focus: an
    // override-redirect window of no type takes the keyboard from the focused window on sway.
    void markAsNotification(xcb_window_t window);
    // Reads what the screen shows in `area` now into the window's `below`.
    bool grab(Native& n, const QRect& area);
    void dropBelow(Native& n, xcb_connection_t* c = nullptr);
    // Clears only the cells the text touches: the compositor then repaints only them, sooner.
    void clearCells(Native& n, xcb_connection_t* c);
    // The cells the text touches, on the screen, for a frame whose top-left corner is at `origin`.
    static QRegion cellsAt(const Native& n, QPoint origin);
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
    // The hide of a frame is sent as long before its due time as the compositor takes to paint a clearing:
    // before the first frame that is learned from the window mapped transparent over the frame's place
    // and its cells cleared, which shows nothing. Returns whether the window stays mapped, the frame's
    // pixmap its background, to be painted by a clear.
    bool learnClearing(Native& n, const QRect& area, xcb_pixmap_t frame);
#endif
    // Drops everything of the window on the server.
    void drop(Native& n);
    // Takes the frame off the screen at once, without clearing it first: the compositor that would have
    // shown the clearing transparent has gone, and the server paints the window as it is.
    void withdraw(Native& n, xcb_connection_t* c);
    bool makeWindow(Native& n, uint8_t depth);
    // The root window's size now: RandR changes it while the program runs.
    QSize screenSize() const;
    void setScreenSize(QSize size);
    // Where a parked window waits between flashes: the screen's last pixel, the one least in the way of a
    // click (a compositor that keeps no surface for a window wholly off the screen never shows it again).
    QPoint parking() const;
    // Moves a cleared window back to its parking place.
    void park(Native& n, xcb_connection_t* c);
#ifdef GLIMMERLINE_HAVE_XCB_COMPOSITE
    // Xwayland without its GPU path hands the compositor a window's own pixels, and hands it new ones only
    // once it has shown the last: a clearing drawn into them before the compositor has read them would
    // take the frame off unseen, and the window's pixels freed would do the same. Held, the frame's pixels
    // stay as they are; the hide then gives the window new ones, one transparent pixel in its place, which
    // reach the compositor only after it has shown the frame.
    void hold(Native& n);
#endif
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
    // Whether the session's window manager keeps the X windows' stacking order (_NET_CLIENT_LIST_STACKING).
    bool windowManagerStacks();
#endif
    // A graphics context for drawables of `depth`.
    xcb_gcontext_t gc(uint8_t depth);
    // A pixmap holding the pixels, sent over the socket.
    xcb_pixmap_t pixmapOf(const QImage& image, uint8_t depth);
    // Takes the frame off the screen in one cheap request: without a compositor the copy of what it
    // covered (the windows below repaint it only when their programs get to it), as fast as the copy that
    // put it up; with one, a clear to transparent, or for held pixels, new ones. The window and the
    // pixmaps go `lingerMs` later (held pixels not before kHeldMs), when the server's work over them
    // (freeing megabytes, exposing the windows below) can no longer delay anyone who is reading the screen
    // just as the frame goes.
    void unmap(Native& n, xcb_connection_t* c, int lingerMs = 0);
    // How long held pixels stay after the window's new ones: the compositor has shown the frame well before.
    static constexpr int kHeldMs = 500;
    // Returns once the server has carried out every request sent before.
    void sync(xcb_connection_t* c = nullptr);

private:
    xcb_connection_t* m_c;
    bool m_parked = false;
    bool m_composite = false; // the server names a window's pixels (Composite 0.2)
    xcb_screen_t* m_screen = nullptr;
    std::atomic<uint32_t> m_screenSize{0}; // width << 16 | height
    xcb_atom_t m_cmAtom = XCB_ATOM_NONE;
    xcb_atom_t m_typeAtom = XCB_ATOM_NONE;
    std::vector<xcb_atom_t> m_types; // the window types, most specific first
    xcb_visualid_t m_argbVisual = 0;
    xcb_colormap_t m_argbColormap = 0;
    std::mutex m_gcMutex;
    std::map<uint8_t, xcb_gcontext_t> m_gc;
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
    std::unique_ptr<X11PaintWatch> m_watch;
#endif
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
    std::unique_ptr<FrameClock> m_frames;
#endif
};
