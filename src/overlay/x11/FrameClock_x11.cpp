#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
#include "overlay/x11/FrameClock_x11.h"

#include "overlay/x11/EventThreadWake_x11.h"

#include <algorithm>
#include <cstdlib>
#include <xcb/present.h>

std::unique_ptr<FrameClock> FrameClock::open(Taken taken)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_query_extension_reply_t* ext =
        xcb_connection_has_error(c) ? nullptr : xcb_get_extension_data(c, &xcb_present_id);
    xcb_present_query_version_reply_t* version =
        ext && ext->present ? xcb_present_query_version_reply(c, xcb_present_query_version(c, 1, 2), nullptr)
                            : nullptr;
    if (!version) {
        xcb_disconnect(c);
        return nullptr;
    }
    free(version);
    return std::unique_ptr<FrameClock>(new FrameClock(c, ext->major_opcode, std::move(taken)));
}

FrameClock::FrameClock(xcb_connection_t* c, uint8_t opcode, Taken taken)
    : m_c(c), m_opcode(opcode), m_taken(std::move(taken))
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    m_wake = xcb_generate_id(c);
    xcb_create_window(c, 0, m_wake, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(c);
    m_thread = std::thread([this] { run(); });
}

FrameClock::~FrameClock()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    wakeEventThread(m_c, m_wake);
    m_thread.join();
    xcb_disconnect(m_c);
}

void FrameClock::follow(xcb_window_t window)
{
    xcb_present_select_input(m_c, xcb_generate_id(m_c), window, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    // Selected before the caller's first request can complete.
    free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
}

void FrameClock::ask(xcb_connection_t* c, xcb_window_t window, uint32_t serial)
{
    // The next frame whatever the count is now: divisor 1, remainder 0.
    xcb_present_notify_msc(c, window, serial, 0, 1, 0);
}

FrameClock::Clock::duration FrameClock::framePeriod()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_periods.empty())
        return std::chrono::microseconds(16667);
    std::vector<Clock::duration> sorted = m_periods;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    return sorted[sorted.size() / 2];
}

void FrameClock::run()
{
    while (xcb_generic_event_t* event = xcb_wait_for_event(m_c)) {
        const Clock::time_point now = Clock::now();
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if ((event->response_type & 0x7F) == XCB_GE_GENERIC && generic->extension == m_opcode &&
            generic->event_type == XCB_PRESENT_EVENT_COMPLETE_NOTIFY) {
            const auto* done = reinterpret_cast<const xcb_present_complete_notify_event_t*>(event);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Two completions some frames apart tell the period; a window's first, or one after a long
                // pause (the compositor's own clock runs on), tells nothing reliable.
                Last& last = m_last[done->window];
                if (last.msc && done->msc > last.msc && done->msc - last.msc <= 8 && done->ust > last.ust) {
                    const auto period =
                        std::chrono::microseconds((done->ust - last.ust) / (done->msc - last.msc));
                    if (period >= std::chrono::milliseconds(4) && period <= std::chrono::milliseconds(50)) {
                        m_periods.push_back(period);
                        if (m_periods.size() > 15)
                            m_periods.erase(m_periods.begin());
                    }
                }
                last = {done->ust, done->msc};
                // The server's own clock counts ticks of 60 Hz from the clock's zero, so the time over the
                // count is the tick (16.666 or 16.667 ms, by the server's version). A compositor's count
                // starts with the window.
                const double tick = done->msc ? double(done->ust) / double(done->msc) : 0;
                m_serverClock = tick > 16600 && tick < 16700;
            }
            m_taken(done->window, done->serial, now);
        }
        free(event);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_quit)
            return;
    }
}
#endif
