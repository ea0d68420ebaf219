#pragma once

#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
#include <QRect>
#include <QRegion>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

// Tells when a compositor has put a change on the screen: it paints the root window, and the server
// reports each paint there. It watches only while a frame is up or just gone, on a connection and a
// thread of its own, and learns how long the compositor takes to show a frame's clearing.
class X11PaintWatch {
public:
    using Clock = std::chrono::steady_clock;

    // Null where the server has no Damage extension.
    static std::unique_ptr<X11PaintWatch> open(xcb_window_t root);
    ~X11PaintWatch();
    X11PaintWatch(const X11PaintWatch&) = delete;
    X11PaintWatch& operator=(const X11PaintWatch&) = delete;

    // Reports when `window` is mapped: the paints that come after it may show it.
    void follow(xcb_window_t window);
    // Watches from now on, for `window`'s next map, until the clearing that follows has been seen; returns
    // once the server does.
    void begin(xcb_window_t window);
    // Ends a watch begun for a frame that never showed.
    void end();
    // The moment the compositor had painted all of `area` after `window` was mapped (it may take more than
    // one paint); waits for it until `deadline`, then gives the last paint over a part of it, if any.
    // Paints before the map (the compositor answering the window's moves while unmapped) show nothing.
    std::optional<Clock::time_point> paintOver(xcb_window_t window, const QRect& area,
                                               Clock::time_point deadline);
    // The `cells` (`pixels` in all) of a frame were cleared at `at`: once the compositor has painted them
    // all, the watch ends, and the time it took teaches how long a clearing takes.
    void cleared(const QRegion& cells, double pixels, Clock::time_point at);
    // Whether a clearing has been seen yet: until then the compositor's pace is unknown.
    bool learned();
    // Like cleared(), for a clearing of nothing visible made only to learn the pace: waits for its paint
    // until `deadline`, and the watch goes on.
    void learn(const QRegion& cells, double pixels, Clock::time_point at, Clock::time_point deadline);
    // The paints so far showed something else: only those from now on can show `window`'s frame.
    void rebase(xcb_window_t window);
    // How long the compositor takes to show the clearing of so many pixels: the median of the recent
    // clearings, each scaled to as many pixels (its work grows with them), within a factor of two.
    Clock::duration clearingTime(double pixels);

private:
    struct Paint {
        Clock::time_point at;
        QRect area;
        quint64 number;
    };
    struct Sample {
        double pixels;
        Clock::duration time;
    };
    struct Clear {
        Clock::time_point at;
        QRegion left; // what the compositor has yet to paint
        double pixels;
        bool ends; // its paint ends a frame's watch
    };
    using Clears = std::vector<Clear>;

    X11PaintWatch(xcb_connection_t* c, xcb_window_t root, uint8_t event);
    void run();
    // Clearings not seen within a while (the compositor painted elsewhere) end their watch.
    void expire(Clock::time_point now);
    // Forgets a clearing; one made for a frame ends that frame's watch.
    Clears::iterator drop(Clears::iterator it);
    void release();

    xcb_connection_t* m_c;
    xcb_window_t m_root;
    uint8_t m_event;
    xcb_window_t m_wake = 0;
    xcb_damage_damage_t m_damage = 0;
    int m_users = 0;
    std::vector<Paint> m_paints;
    quint64 m_painted = 0;                  // paints seen so far
    std::map<xcb_window_t, quint64> m_maps; // each window's last map: the number of paints before it
    Clears m_clears;
    std::vector<Sample> m_samples;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_quit = false;
    std::thread m_thread;
};
#endif
