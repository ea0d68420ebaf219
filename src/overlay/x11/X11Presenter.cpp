#ifdef GLIMMERLINE_HAVE_XCB
#include "overlay/x11/X11Presenter.h"

#include "desktop/DisplayChoice.h"
#include "overlay/x11/X11FramePixels.h"

#include <algorithm>
#include <cstdlib>
#include <malloc.h>
#include <sys/prctl.h>
#include <utility>
#include <xcb/shape.h>

X11Presenter* X11Presenter::open()
{
    // Under Xwayland the compositor decides when a frame reaches the screen, and compositors differ in
    // what they show soonest: see chooseParked().
    const bool xwayland = DisplayChoice::waylandSession();
#ifdef __GLIBC__
    // Frames of megabytes come and go at every flash: always straight from the system and back, never
    // kept in the heap, where glibc would otherwise move them and keep their pages resident.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    int number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &number);
    // The hides have a connection of their own: a frame's upload for the other display never holds
    // them up.
    xcb_connection_t* h = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) || xcb_connection_has_error(h)) {
        xcb_disconnect(c);
        xcb_disconnect(h);
        return nullptr;
    }
    return new X11Presenter(c, h, number, xwayland);
}

X11Presenter::X11Presenter(xcb_connection_t* c, xcb_connection_t* h, int number, bool xwayland)
    : m_c(c), m_h(h), m_server(c, number), m_xwayland(xwayland)
{
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
    // Under a rootless Xwayland the root's damage says nothing of what the compositor shows.
    if (!m_xwayland)
        m_server.setPaintWatch(X11PaintWatch::open(m_server.screen()->root));
#endif
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
    if (m_xwayland && m_server.argbVisual())
        m_server.setFrameClock(FrameClock::open(
            [this](xcb_window_t w, uint32_t serial, Clock::time_point at) { taken(w, serial, at); }));
    m_server.setParked(m_xwayland && chooseParked());
#else
    m_server.setParked(m_xwayland);
#endif
    m_thread = std::thread([this] { run(); });
#ifdef GLIMMERLINE_HAVE_XCB_XFIXES
    X11ScreenWatch::Handlers handlers;
    handlers.resized = [this](QSize size) { m_server.setScreenSize(size); };
    // Under Xwayland the compositor is the session's own and never goes while the program runs.
    if (!m_xwayland)
        handlers.compositorChanged = [this](bool active) {
            if (!active)
                compositorGone();
        };
    m_screenWatch = X11ScreenWatch::open(number, m_server.compositorAtom(), std::move(handlers));
#endif
}

X11Presenter::~X11Presenter()
{
#ifdef GLIMMERLINE_HAVE_XCB_XFIXES
    m_screenWatch.reset();
#endif
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
    m_server.setFrameClock(nullptr);
#endif
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
    for (auto& [id, n] : m_windows)
        m_server.drop(*n);
    xcb_disconnect(m_h);
    xcb_disconnect(m_c);
}

quint32 X11Presenter::createWindow()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const quint32 id = m_nextId++;
    auto n = std::make_unique<Native>();
    // Made now, so that the compositor knows it well before the first flash.
    if (m_server.parked()) {
        if (!m_server.makeWindow(*n, 32))
            return 0;
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
        // The answer tells whose clock the completions keep, well before the first flash.
        if (m_server.frameClock())
            FrameClock::ask(m_c, n->id, ++m_serial);
#endif
        xcb_flush(m_c);
    }
    m_windows[id] = std::move(n);
    return id;
}

void X11Presenter::destroyWindow(quint32 window)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return;
    m_idle.wait(lock, [&] { return !it->second->busy; });
    m_server.drop(*it->second);
    xcb_flush(m_c);
    m_windows.erase(it);
}

bool X11Presenter::compositorActive()
{
    if (m_xwayland)
        return true;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, m_server.compositorAtom()), nullptr);
    const bool active = owner && owner->owner != XCB_NONE;
    free(owner);
    return active;
}

quint64 X11Presenter::show(quint32 window, const QImage& frame, QPoint at, double opacity, int hideAfterMs)
{
    Show s;
    s.area = QRect(at, frame.size()) & QRect(QPoint(0, 0), m_server.screenSize());
    s.hideAfterMs = hideAfterMs;
    const int k = qBound(0, qRound(opacity * 256), 256);
    // The window is this call's until it is up: the hide thread leaves it alone meanwhile.
    Native* n = claim(window);
    if (!n)
        return 0;
    const quint64 number = m_nextFrame++;
    const quint64 timed = hideAfterMs >= 0 ? number : 0;
    if (n->mapped) {
        m_server.unmap(*n, m_c); // a new frame while one is up: what it covers must be read without it
        frameOff(window, *n);
    }
    const auto nothingShown = [&] {
        release(*n, std::nullopt);
        if (timed)
            emit frameEnded(window, timed);
        return number;
    };
    if (s.area.isEmpty() || frame.isNull() || k == 0 || !prepareWindow(*n, s))
        return nothingShown();
    const xcb_pixmap_t pixmap = framePixmap(*n, s, frame, s.area.topLeft() - at, k);
    if (!pixmap)
        return nothingShown();
    placeWindow(*n, s, pixmap);
    putUp(*n, s, pixmap);
    const std::optional<Clock::time_point> due = hideTime(*n, s);
    n->timedFrame = timed;
    // The compositor went while the frame went up: it goes at once, as the others did.
    if (s.composited && m_compositorLosses != s.losses) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_server.withdraw(*n, m_c);
        frameOff(window, *n);
    }
    release(*n, due);
    return number;
}

bool X11Presenter::prepareWindow(Native& n, Show& s)
{
    s.losses = m_compositorLosses;
    s.composited = compositorActive();
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
    // With a compositor the frame shows when it has painted it; a compositor not seen painting three
    // times running paints elsewhere than on the root window, and is no longer watched.
    s.watch = s.composited && m_server.paintWatch() && m_watchMisses < 3 && s.hideAfterMs >= 0;
#endif
    s.depth = s.composited ? 32 : m_server.screen()->root_depth;
    // A parked window left off a screen that has shrunk may never be shown again: a new one is made.
    const bool stale = m_server.parked() && n.madeFor != m_server.screenSize();
    return (n.id && n.depth == s.depth && !stale) || m_server.makeWindow(n, s.depth);
}

xcb_pixmap_t X11Presenter::framePixmap(Native& n, Show& s, const QImage& frame, QPoint offset, int k)
{
    const QSize size = s.area.size();
    QImage pixels(size, QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull()) // out of memory: no flash rather than a crash
        return 0;
    uchar* to = pixels.bits();
    if (s.composited) {
        // The window's alpha blends it; the darkness scales every premultiplied channel.
        X11FramePixels::scaled(to, size, frame, offset, k);
        n.cells = X11FramePixels::shapeOf(to, size, 32);
        n.cellPixels = 0;
        for (const xcb_rectangle_t& r : n.cells)
            n.cellPixels += double(r.width) * r.height;
        if (n.cells.empty())
            return 0;
    } else {
        // No compositor blends for us: blend the text over what is on the screen now, and let only
        // the cells the text touches show; around the text they show what was there.
        if (!m_server.grab(n, s.area))
            return 0;
        const uchar* below = n.below.constBits();
        X11FramePixels::blended(to, size, frame, offset, k, below);
        s.shape = X11FramePixels::shapeOf(to, size, 32);
        if (s.shape.empty()) {
            m_server.dropBelow(n);
            return 0;
        }
        // Around the text the cells show what was there.
        X11FramePixels::fillAround(to, size, below);
        n.restore = m_server.pixmapOf(n.below, s.depth);
        n.below = QImage();
    }
    return m_server.pixmapOf(pixels, s.depth);
}

void X11Presenter::placeWindow(Native& n, const Show& s, xcb_pixmap_t pixmap)
{
    // With a compositor the server paints the background into the window's own pixmap as it maps it,
    // out of sight. Without one it paints the screen: a copy does that fastest, and the same copy
    // puts back what was below at the same pace.
    const uint32_t background[] = {s.composited ? pixmap : uint32_t(XCB_BACK_PIXMAP_NONE)};
    xcb_change_window_attributes(m_c, n.id, XCB_CW_BACK_PIXMAP, background);
    n.width = uint16_t(s.area.width());
    n.height = uint16_t(s.area.height());
    const uint32_t geometry[] = {uint32_t(s.area.x()), uint32_t(s.area.y()), uint32_t(s.area.width()),
                                 uint32_t(s.area.height()), XCB_STACK_MODE_ABOVE};
    xcb_configure_window(m_c, n.id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                         geometry);
    if (s.composited) {
        xcb_shape_mask(m_c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, n.id, 0, 0, XCB_NONE);
    } else {
        constexpr size_t chunk = 16000;
        for (size_t i = 0; i < s.shape.size(); i += chunk)
            xcb_shape_rectangles(m_c, i == 0 ? XCB_SHAPE_SO_SET : XCB_SHAPE_SO_UNION, XCB_SHAPE_SK_BOUNDING,
                                 XCB_CLIP_ORDERING_UNSORTED, n.id, 0, 0,
                                 uint32_t(std::min(chunk, s.shape.size() - i)), s.shape.data() + i);
    }
}

void X11Presenter::putUp(Native& n, Show& s, xcb_pixmap_t pixmap)
{
    // Everything ready first, so that the server takes the frame up the moment it reads the map.
    bool up = m_server.parked(); // mapped already: a clear paints the new background
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
    if (s.watch) {
        m_server.paintWatch()->begin(n.id);
        if (!up && !m_server.paintWatch()->learned() && m_learnings < 3) {
            ++m_learnings;
            up = m_server.learnClearing(n, s.area, pixmap);
        }
    }
#endif
    m_server.sync();
    s.sent = Clock::now();
    if (up)
        xcb_clear_area(m_c, 0, n.id, 0, 0, 0, 0);
    else
        xcb_map_window(m_c, n.id);
    askWhenTaken(n, s, up);
    if (!s.composited)
        xcb_copy_area(m_c, pixmap, n.id, m_server.gc(s.depth), 0, 0, 0, 0, n.width, n.height);
    // Freeing megabytes takes the server milliseconds: the pixmap goes with the window.
    n.frame = pixmap;
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
    // Under Xwayland the hide is timed from the send and the compositor's answer: waiting here for a
    // server that the window manager holds up would keep the frame up meanwhile.
    // Held pixels are replaced from the hide's connection: the server must have taken the frame up first.
    if (m_server.frameClock() && s.hideAfterMs >= 0 && !n.held)
        xcb_flush(m_c);
    else
#endif
        m_server.sync();
    s.shown = Clock::now();
    n.mapped = true;
}

void X11Presenter::askWhenTaken(Native& n, const Show& s, bool up)
{
#if defined(GLIMMERLINE_HAVE_XCB_PRESENT) && defined(GLIMMERLINE_HAVE_XCB_COMPOSITE)
    // Where the completions keep the server's own time, nothing tells when the compositor shows the
    // frame: the window's pixels are held, and the compositor itself keeps the frame up for one frame
    // of its own at least.
    if (up && m_server.frameClock() && s.hideAfterMs >= 0 && m_server.frameClock()->serverClock())
        m_server.hold(n);
#else
    Q_UNUSED(up);
#endif
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
    if (m_server.frameClock() && s.hideAfterMs >= 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        n.serial = ++m_serial;
        n.taken.reset();
        n.hideAfter = std::chrono::milliseconds(s.hideAfterMs);
        // On the screen no longer than asked plus two of the compositor's frames, whether or not it was
        // seen taken. A compositor shows a frame no sooner than its next frame, so the clearing may go
        // three frames after the map: a busy mutter takes some frames in the third.
        n.latest = s.sent + n.hideAfter + 3 * m_server.frameClock()->framePeriod();
        n.sent = s.sent;
        FrameClock::ask(m_c, n.id, n.serial);
    }
#else
    Q_UNUSED(n);
    Q_UNUSED(s);
#endif
}

std::optional<X11Presenter::Clock::time_point> X11Presenter::hideTime(Native& n, const Show& s)
{
    // Without a compositor the frame is on the screen once the server has done the copy, and goes once
    // it has done the copy back, which takes it as long: the hide is due the period after the moment
    // the copy began. That is the answer's arrival less the server's own time for the copy, the
    // fastest yet seen for as many pixels; never before the sending (a busy machine may delay either
    // end). A compositor shows both changes a moment after the server has carried them out.
    const double count = double(s.area.width()) * double(s.area.height());
    const double perPixel = std::chrono::duration<double, std::nano>(s.shown - s.sent).count() / count;
    if (!s.composited && (m_copyNsPerPixel <= 0 || perPixel < m_copyNsPerPixel))
        m_copyNsPerPixel = perPixel;
    Clock::time_point start = s.shown;
    if (!s.composited)
        start = std::max(s.sent, s.shown - std::chrono::nanoseconds(qint64(m_copyNsPerPixel * count)));
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
    // A compositor shows the frame when it paints it, and its clearing as late again as it takes to
    // paint that: the hide goes so much before the period after the paint, but never more than half
    // the period, so that a clearing slower than usual cannot make a flash too short to be seen.
    if (s.watch) {
        if (std::optional<Clock::time_point> seen =
                m_server.paintWatch()->paintOver(n.id, s.area, s.shown + std::chrono::milliseconds(100))) {
            start = *seen - std::min<Clock::duration>(m_server.paintWatch()->clearingTime(n.cellPixels),
                                                      std::chrono::milliseconds(s.hideAfterMs) / 2);
            n.watched = s.area;
            m_watchMisses = 0;
        } else {
            m_server.paintWatch()->end();
            ++m_watchMisses;
        }
    }
#endif
    std::optional<Clock::time_point> due;
    if (s.hideAfterMs >= 0)
        due = start + std::chrono::milliseconds(s.hideAfterMs);
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
    if (m_server.frameClock() && s.hideAfterMs >= 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        due = dueOf(n);
    }
#endif
    return due;
}

void X11Presenter::compositorGone()
{
    ++m_compositorLosses;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [id, n] : m_windows)
        if (n->mapped && !n->busy && n->depth == 32) {
            m_server.withdraw(*n, m_h);
            frameOff(id, *n);
        }
}

void X11Presenter::hide(quint32 window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_windows.find(window);
    if (it == m_windows.end() || !it->second->mapped || it->second->busy)
        return;
    // The hide is already scheduled from the moment the frame reached the screen.
    if (it->second->due && Clock::now() < *it->second->due)
        return;
    m_server.unmap(*it->second, m_c, it->second->held ? kLingerMs : 0);
    frameOff(window, *it->second);
}

void X11Presenter::frameOff(quint32 window, Native& n)
{
    if (n.timedFrame)
        emit frameEnded(window, std::exchange(n.timedFrame, 0));
}

bool X11Presenter::mapped(quint32 window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_windows.find(window);
    return it != m_windows.end() && it->second->mapped;
}

#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
X11Presenter::Clock::time_point X11Presenter::dueOf(const Native& n)
{
    const Clock::duration period = m_server.frameClock()->framePeriod();
    const auto frames = std::max<Clock::rep>(1, (n.hideAfter + period / 2) / period);
    // Held pixels: the compositor shows the frame about a frame after the send and keeps it until it takes
    // the window's new pixels. For one frame they go at once, to be taken at the first frame after it
    // shows; for more, half a frame before the frame that is to take them.
    if (n.held)
        return std::min(n.latest, frames == 1 ? n.sent : n.sent + frames * period - period / 2);
    if (!n.taken)
        return n.latest;
    const Clock::duration ahead = m_server.parked() ? period : period / 2;
    return std::min(n.latest, *n.taken + frames * period - ahead);
}

void X11Presenter::taken(xcb_window_t window, uint32_t serial, Clock::time_point at)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastTaken = {window, serial, at};
        for (auto& [id, n] : m_windows) {
            if (n->id != window || n->serial != serial || n->taken)
                continue;
            n->taken = at;
            if (n->mapped && !n->busy && n->due && !n->cleared)
                n->due = dueOf(*n);
        }
    }
    m_takenChanged.notify_all();
    m_wake.notify_all();
}

bool X11Presenter::chooseParked()
{
    if (!m_server.frameClock() || !m_server.windowManagerStacks())
        return true;
    const QPoint centre(m_server.screen()->width_in_pixels / 2, m_server.screen()->height_in_pixels / 2);
    const xcb_window_t w = xcb_generate_id(m_c);
    const uint32_t values[] = {0, 0, 1, m_server.argbColormap()};
    xcb_create_window(m_c, 32, w, m_server.screen()->root, int16_t(centre.x()), int16_t(centre.y()), 32, 32,
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_server.argbVisual(),
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP,
                      values);
    xcb_shape_rectangles(m_c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0, 0,
                         nullptr);
    m_server.markAsNotification(w);
    m_server.sync();
    m_server.frameClock()->follow(w);
    // From the change to the compositor's taking it; a change not taken within a while counts as that.
    auto time = [&](auto change) {
        const uint32_t serial = ++m_serial;
        const Clock::time_point sent = Clock::now();
        change();
        FrameClock::ask(m_c, w, serial);
        xcb_flush(m_c);
        std::unique_lock<std::mutex> lock(m_mutex);
        const bool seen = m_takenChanged.wait_for(lock, std::chrono::milliseconds(300), [&] {
            return m_lastTaken.window == w && m_lastTaken.serial == serial;
        });
        return seen ? m_lastTaken.at - sent : Clock::duration(std::chrono::milliseconds(300));
    };
    auto median = [](std::vector<Clock::duration> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const auto pause = std::chrono::milliseconds(30);
    std::vector<Clock::duration> mapped, moved;
    for (int i = 0; i < 3; ++i) {
        mapped.push_back(time([&] { xcb_map_window(m_c, w); }));
        xcb_unmap_window(m_c, w);
        m_server.sync();
        std::this_thread::sleep_for(pause);
    }
    const QPoint corner(m_server.screen()->width_in_pixels - 1, m_server.screen()->height_in_pixels - 1);
    auto place = [&](QPoint at, uint32_t size) {
        const uint32_t geometry[] = {uint32_t(at.x()), uint32_t(at.y()), size, size};
        xcb_configure_window(m_c, w,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             geometry);
    };
    place(corner, 1);
    xcb_map_window(m_c, w);
    m_server.sync();
    std::this_thread::sleep_for(pause * 3);
    for (int i = 0; i < 3; ++i) {
        moved.push_back(time([&] {
            place(centre, 32);
            xcb_clear_area(m_c, 0, w, 0, 0, 0, 0);
        }));
        place(corner, 1);
        m_server.sync();
        std::this_thread::sleep_for(pause);
    }
    xcb_destroy_window(m_c, w);
    m_server.sync();
    const Clock::duration period = m_server.frameClock()->framePeriod();
    const bool parked = median(moved) + period / 2 < median(mapped);
    qCDebug(lcOverlay) << "taken after a map" << median(mapped).count() / 1000 << "us, after a move"
                       << median(moved).count() / 1000 << "us: the window"
                       << (parked ? "stays" : "is mapped");
    return parked;
}
#endif

X11Presenter::Native* X11Presenter::claim(quint32 window)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return nullptr;
    Native* n = it->second.get();
    m_idle.wait(lock, [&] { return !n->busy; });
    n->busy = true;
    return n;
}

void X11Presenter::release(Native& n, std::optional<Clock::time_point> due)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        n.busy = false;
        n.due = n.mapped ? due : std::nullopt;
    }
    m_idle.notify_all();
    m_wake.notify_all();
}

void X11Presenter::run()
{
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        Native* next = nullptr;
        quint32 nextId = 0;
        for (auto& [id, n] : m_windows)
            if (n->mapped && !n->busy && n->due && (!next || *n->due < *next->due)) {
                next = n.get();
                nextId = id;
            }
        if (!next) {
            m_wake.wait(lock);
        } else if (Clock::now() >= *next->due) {
            m_server.unmap(*next, m_h, kLingerMs);
            frameOff(nextId, *next);
        } else {
            m_wake.wait_until(lock, *next->due);
        }
    }
}
#endif
