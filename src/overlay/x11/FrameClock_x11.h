#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

// Tells when a compositor has taken a window's new content. Under Xwayland a Present request on a window
// completes at the compositor's next frame after Xwayland has handed it the window's content; the
// completions also give the compositor's frame period. Listens on a connection and a thread of its own.
class FrameClock {
public:
    using Clock = std::chrono::steady_clock;
    // Called on the clock's thread with the window, the request's serial and when it completed.
    using Taken = std::function<void(xcb_window_t, uint32_t, Clock::time_point)>;

    // Null where the server has no Present extension.
    static std::unique_ptr<FrameClock> open(Taken taken);
    ~FrameClock();
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    // Listens for `window`'s completions from now on.
    void follow(xcb_window_t window);
    // Asks, on the caller's connection `c` (after the requests that changed the window), to be told
    // when the compositor's next frame has come; the completion carries `serial`.
    static void ask(xcb_connection_t* c, xcb_window_t window, uint32_t serial);
    // The compositor's frame period as seen so far; 60 Hz until it has been seen.
    Clock::duration framePeriod();
    // Whether the completions tick by the X server's own clock, not the compositor's frames: Xwayland
    // without its GPU path cannot tell when the compositor has shown a window.
    bool serverClock() const { return m_serverClock; }

private:
    FrameClock(xcb_connection_t* c, uint8_t opcode, Taken taken);
    void run();

    xcb_connection_t* m_c;
    uint8_t m_opcode;
    Taken m_taken;
    xcb_window_t m_wake = 0;
    struct Last {
        uint64_t ust = 0, msc = 0;
    };
    std::map<xcb_window_t, Last> m_last;
    std::vector<Clock::duration> m_periods;
    std::atomic<bool> m_serverClock{false};
    std::mutex m_mutex;
    bool m_quit = false;
    std::thread m_thread;
};
