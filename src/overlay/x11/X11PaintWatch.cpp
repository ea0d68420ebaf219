/*
 * Times a compositor's paints from the root window's damage, on a connection and thread of its
 * own. begin() shares one damage object on the root among its users, counted in m_users; run()
 * numbers each reported paint into m_paints, records on each window's map how many paints came
 * before it, and subtracts each paint from the pending clearings, turning one fully painted into a
 * timing sample. paintOver() and learn() wait on m_changed for run()'s results, and clearingTime()
 * reads the samples. All shared state is guarded by m_mutex.
 */
#if defined(GLIMMERLINE_HAVE_XCB) && defined(GLIMMERLINE_HAVE_XCB_DAMAGE)
#include "overlay/x11/X11PaintWatch.h"

#include "overlay/x11/EventThreadWake_x11.h"

#include <algorithm>
#include <cstdlib>

std::unique_ptr<X11PaintWatch> X11PaintWatch::open(xcb_window_t root)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_query_extension_reply_t* ext =
        xcb_connection_has_error(c) ? nullptr : xcb_get_extension_data(c, &xcb_damage_id);
    xcb_damage_query_version_reply_t* version =
        ext && ext->present ? xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr)
                            : nullptr;
    if (!version) {
        xcb_disconnect(c);
        return nullptr;
    }
    free(version);
    // run() recognises damage reports by this code, compared against the response type with its
    // sent-event bit masked off.
    return std::unique_ptr<X11PaintWatch>(new X11PaintWatch(c, root, ext->first_event + XCB_DAMAGE_NOTIFY));
}

X11PaintWatch::X11PaintWatch(xcb_connection_t* c, xcb_window_t root, uint8_t event)
    : m_c(c), m_root(root), m_event(event)
{
    // A 1x1 input-only window, passed to wakeEventThread() so the destructor can make
    // xcb_wait_for_event() in run() return.
    m_wake = xcb_generate_id(c);
    xcb_create_window(c, 0, m_wake, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    xcb_flush(c);
    m_thread = std::thread([this] { run(); });
}

X11PaintWatch::~X11PaintWatch()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    // run() checks m_quit only after an event, so the flag is set first and then an event is
    // provoked; join() would block without it.
    wakeEventThread(m_c, m_wake);
    m_thread.join();
    xcb_disconnect(m_c);
}

void X11PaintWatch::follow(xcb_window_t window)
{
    const uint32_t mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    // Sets this connection's event mask on the window, so the server sends its MapNotify events to
    // run().
    xcb_change_window_attributes(m_c, window, XCB_CW_EVENT_MASK, mask);
    xcb_flush(m_c);
}

void X11PaintWatch::begin(xcb_window_t window)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        expire(Clock::now());
        m_maps.erase(window);
        // Only the first user creates the damage object; release() destroys it when the count
        // returns to zero. Raw rectangles report every painted rectangle as it happens.
        if (m_users++ == 0) {
            m_damage = xcb_generate_id(m_c);
            xcb_damage_create(m_c, m_damage, m_root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        }
    }
    // A round trip: once the reply arrives the server has carried out the damage creation sent
    // before it.
    free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
}

void X11PaintWatch::end()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    release();
}

std::optional<X11PaintWatch::Clock::time_point>
X11PaintWatch::paintOver(xcb_window_t window, const QRect& area, Clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    std::optional<Clock::time_point> last;
    auto find = [&]() -> std::optional<Clock::time_point> {
        const auto map = m_maps.find(window);
        if (map == m_maps.end())
            return std::nullopt;
        // Only paints numbered at or after the window's map count. For a 100x50 area painted as
        // two 100x25 strips, the first sets last and the second empties left, returning its time.
        QRegion left(area);
        for (const Paint& p : m_paints) {
            if (p.number < map->second || !p.area.intersects(area))
                continue;
            last = p.at;
            left -= p.area;
            if (left.isEmpty())
                return p.at;
        }
        return std::nullopt;
    };
    while (true) {
        if (std::optional<Clock::time_point> at = find())
            return at;
        // On timeout one final look, then the last partial paint, or nothing if none touched the
        // area.
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            const std::optional<Clock::time_point> at = find();
            return at ? at : last;
        }
    }
}

void X11PaintWatch::cleared(const QRegion& cells, double pixels, Clock::time_point at)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clears.push_back({at, cells, pixels, true});
}

bool X11PaintWatch::learned()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_samples.empty();
}

void X11PaintWatch::learn(const QRegion& cells, double pixels, Clock::time_point at,
                          Clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_clears.push_back({at, cells, pixels, false});
    // Any sample ends the wait, not only this clearing's; afterwards every non-ending clearing,
    // this one included, is forgotten.
    m_changed.wait_until(lock, deadline, [&] { return !m_samples.empty(); });
    std::erase_if(m_clears, [](const Clear& c) { return !c.ends; });
}

void X11PaintWatch::rebase(xcb_window_t window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_maps[window] = m_painted;
}

X11PaintWatch::Clock::duration X11PaintWatch::clearingTime(double pixels)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Clock::duration> scaled;
    // Each sample is scaled to the asked pixels, the ratio held in [0.5, 2]: 8 ms for 10000
    // pixels, asked for 40000, gives 16 ms.
    for (const Sample& s : m_samples)
        scaled.push_back(
            std::chrono::duration_cast<Clock::duration>(s.time * qBound(0.5, pixels / s.pixels, 2.0)));
    if (scaled.empty())
        return Clock::duration::zero();
    // With an even count this picks the upper of the two middle values.
    std::nth_element(scaled.begin(), scaled.begin() + scaled.size() / 2, scaled.end());
    return scaled[scaled.size() / 2];
}

void X11PaintWatch::run()
{
    while (xcb_generic_event_t* event = xcb_wait_for_event(m_c)) {
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> lock(m_mutex);
        // Events come in the order the server made them: a paint after the map came after it.
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            m_maps[reinterpret_cast<const xcb_map_notify_event_t*>(event)->window] = m_painted;
            m_changed.notify_all();
        } else if ((event->response_type & 0x7F) == m_event && m_users > 0) {
            const auto* d = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
            const QRect area(d->area.x, d->area.y, d->area.width, d->area.height);
            m_paints.push_back({now, area, m_painted++});
            // Past 512 paints the oldest 256 go; m_painted keeps counting, so the numbers stored
            // in m_maps stay comparable.
            if (m_paints.size() > 512)
                m_paints.erase(m_paints.begin(), m_paints.begin() + 256);
            for (auto it = m_clears.begin(); it != m_clears.end();) {
                // A paint before the clearing was made cannot show it.
                if (now >= it->at)
                    it->left -= area;
                if (it->left.isEmpty()) {
                    m_samples.push_back({it->pixels, now - it->at});
                    // Only the 16 most recent samples are kept.
                    if (m_samples.size() > 16)
                        m_samples.erase(m_samples.begin());
                    it = drop(it);
                } else {
                    ++it;
                }
            }
            expire(now);
            m_changed.notify_all();
        }
        free(event);
        if (m_quit)
            return;
    }
}

void X11PaintWatch::expire(Clock::time_point now)
{
    for (auto it = m_clears.begin(); it != m_clears.end();)
        it = now - it->at > std::chrono::milliseconds(250) ? drop(it) : it + 1;
}

X11PaintWatch::Clears::iterator X11PaintWatch::drop(Clears::iterator it)
{
    const bool ends = it->ends;
    const auto next = m_clears.erase(it);
    if (ends)
        release();
    return next;
}

void X11PaintWatch::release()
{
    // The count never goes below zero, so an extra end() does nothing; m_paints is emptied but
    // m_painted is not reset.
    if (m_users > 0 && --m_users == 0) {
        xcb_damage_destroy(m_c, m_damage);
        xcb_flush(m_c);
        m_paints.clear();
    }
}
#endif
