#include "platform/desktop/NativeOverlay.h"

#include "platform/desktop/DisplayChoice.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QRegion>

Q_LOGGING_CATEGORY(lcOverlay, "glimmerline.overlay", QtInfoMsg)

Qt::WindowFlags NativeOverlay::windowFlags()
{
    // Override-redirect: mapped and unmapped at once, above managed windows, no taskbar entry.
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint;
}

#ifdef GLIMMERLINE_HAVE_XCB
#include "platform/x11/X11FramePixels.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <malloc.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/prctl.h>
#include <thread>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
#include "platform/x11/X11PaintWatch.h"
#endif
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
#include "platform/x11/FrameClock_x11.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

class X11Presenter : public NativeOverlay::Presenter {
public:
    static X11Presenter* open()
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

    ~X11Presenter() override
    {
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
        m_frames.reset();
#endif
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
        for (auto& [id, n] : m_windows)
            drop(*n);
        xcb_disconnect(m_h);
        xcb_disconnect(m_c);
    }

    quint32 createWindow() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const quint32 id = m_nextId++;
        auto n = std::make_unique<Native>();
        // Made now, so that the compositor knows it well before the first flash.
        if (m_parked) {
            if (!makeWindow(*n, 32))
                return 0;
            xcb_flush(m_c);
        }
        m_windows[id] = std::move(n);
        return id;
    }

    void destroyWindow(quint32 window) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto it = m_windows.find(window);
        if (it == m_windows.end())
            return;
        m_idle.wait(lock, [&] { return !it->second->busy; });
        drop(*it->second);
        xcb_flush(m_c);
        m_windows.erase(it);
    }

    bool compositorActive() override
    {
        if (m_xwayland)
            return true;
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, m_cmAtom), nullptr);
        const bool active = owner && owner->owner != XCB_NONE;
        free(owner);
        return active;
    }

    void show(quint32 window, const QImage& frame, QPoint at, double opacity, int hideAfterMs) override
    {
        const QRect screen(0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels);
        const QRect area = QRect(at, frame.size()) & screen;
        const int k = qBound(0, qRound(opacity * 256), 256);
        // The window is this call's until it is up: the hide thread leaves it alone meanwhile.
        Native* n = claim(window);
        if (!n)
            return;
        if (n->mapped)
            unmap(*n, m_c); // a new frame while one is up: what it covers must be read without it
        if (area.isEmpty() || frame.isNull() || k == 0) {
            release(*n, std::nullopt);
            return;
        }
        const bool composited = compositorActive();
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
        // With a compositor the frame shows when it has painted it; a compositor not seen painting three
        // times running paints elsewhere than on the root window, and is no longer watched.
        const bool watch = composited && m_watch && m_watchMisses < 3 && hideAfterMs >= 0;
#endif
        const uint8_t depth = composited ? 32 : m_screen->root_depth;
        if ((!n->id || n->depth != depth) && !makeWindow(*n, depth)) {
            release(*n, std::nullopt);
            return;
        }
        const QPoint offset = area.topLeft() - at;
        QImage pixels(area.size(), QImage::Format_ARGB32_Premultiplied);
        if (pixels.isNull()) { // out of memory: no flash rather than a crash
            release(*n, std::nullopt);
            return;
        }
        uchar* to = pixels.bits();
        std::vector<xcb_rectangle_t> shape;
        if (composited) {
            // The window's alpha blends it; the darkness scales every premultiplied channel.
            X11FramePixels::scaled(to, area.size(), frame, offset, k);
            n->cells = X11FramePixels::shapeOf(to, area.size(), 32);
            n->cellPixels = 0;
            for (const xcb_rectangle_t& r : n->cells)
                n->cellPixels += double(r.width) * r.height;
            if (n->cells.empty()) {
                release(*n, std::nullopt);
                return;
            }
        } else {
            // No compositor blends for us: blend the text over what is on the screen now, and let only
            // the cells the text touches show; around the text they show what was there.
            if (!grab(*n, area)) {
                release(*n, std::nullopt);
                return;
            }
            const uchar* below = n->below.constBits();
            X11FramePixels::blended(to, area.size(), frame, offset, k, below);
            shape = X11FramePixels::shapeOf(to, area.size(), 32);
            if (shape.empty()) {
                dropBelow(*n);
                release(*n, std::nullopt);
                return;
            }
            // Around the text the cells show what was there.
            X11FramePixels::fillAround(to, area.size(), below);
            n->restore = pixmapOf(n->below, depth);
            n->below = QImage();
        }
        const xcb_pixmap_t pixmap = pixmapOf(pixels, depth);
        pixels = QImage();
        // With a compositor the server paints the background into the window's own pixmap as it maps it,
        // out of sight. Without one it paints the screen: a copy does that fastest, and the same copy
        // puts back what was below at the same pace.
        const uint32_t background[] = {composited ? pixmap : uint32_t(XCB_BACK_PIXMAP_NONE)};
        xcb_change_window_attributes(m_c, n->id, XCB_CW_BACK_PIXMAP, background);
        n->width = uint16_t(area.width());
        n->height = uint16_t(area.height());
        const uint32_t geometry[] = {uint32_t(area.x()), uint32_t(area.y()), uint32_t(area.width()),
                                     uint32_t(area.height()), XCB_STACK_MODE_ABOVE};
        xcb_configure_window(m_c, n->id,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                             geometry);
        if (composited) {
            xcb_shape_mask(m_c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, n->id, 0, 0, XCB_NONE);
        } else {
            constexpr size_t chunk = 16000;
            for (size_t i = 0; i < shape.size(); i += chunk)
                xcb_shape_rectangles(m_c, i == 0 ? XCB_SHAPE_SO_SET : XCB_SHAPE_SO_UNION,
                                     XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, n->id, 0, 0,
                                     uint32_t(std::min(chunk, shape.size() - i)), shape.data() + i);
        }
        // Everything ready first, so that the server takes the frame up the moment it reads the map.
        bool up = m_parked; // mapped already: a clear paints the new background
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
        if (watch) {
            m_watch->begin(n->id);
            if (!up && !m_watch->learned() && m_learnings < 3) {
                ++m_learnings;
                up = learnClearing(*n, area, pixmap);
            }
        }
#endif
        sync();
        const Clock::time_point sent = Clock::now();
        if (up)
            xcb_clear_area(m_c, 0, n->id, 0, 0, 0, 0);
        else
            xcb_map_window(m_c, n->id);
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
        if (m_frames && hideAfterMs >= 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            n->serial = ++m_serial;
            n->taken.reset();
            n->hideAfter = std::chrono::milliseconds(hideAfterMs);
            // Up no longer than asked plus two of the compositor's frames, whether or not it was seen taken.
            n->latest = sent + n->hideAfter + 2 * m_frames->framePeriod();
            n->sent = sent;
            FrameClock::ask(m_c, n->id, n->serial);
        }
#endif
        if (!composited)
            xcb_copy_area(m_c, pixmap, n->id, gc(depth), 0, 0, 0, 0, n->width, n->height);
        // Freeing megabytes takes the server milliseconds: the pixmap goes with the window.
        n->frame = pixmap;
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
        // Under Xwayland the hide is timed from the send and the compositor's answer: waiting here for a
        // server that the window manager holds up would keep the frame up meanwhile.
        if (m_frames && hideAfterMs >= 0)
            xcb_flush(m_c);
        else
#endif
            sync();
        const Clock::time_point shown = Clock::now();
        n->mapped = true;
        // Without a compositor the frame is on the screen once the server has done the copy, and goes once
        // it has done the copy back, which takes it as long: the hide is due the period after the moment
        // the copy began. That is the answer's arrival less the server's own time for the copy, the
        // fastest yet seen for as many pixels; never before the sending (a busy machine may delay either
        // end). A compositor shows both changes a moment after the server has carried them out.
        const double count = double(area.width()) * double(area.height());
        const double perPixel = std::chrono::duration<double, std::nano>(shown - sent).count() / count;
        if (!composited && (m_copyNsPerPixel <= 0 || perPixel < m_copyNsPerPixel))
            m_copyNsPerPixel = perPixel;
        Clock::time_point start = shown;
        if (!composited)
            start = std::max(sent, shown - std::chrono::nanoseconds(qint64(m_copyNsPerPixel * count)));
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
        // A compositor shows the frame when it paints it, and its clearing as late again as it takes to
        // paint that: the hide goes so much before the period after the paint, but never more than half
        // the period, so that a clearing slower than usual cannot make a flash too short to be seen.
        if (watch) {
            if (std::optional<Clock::time_point> seen =
                    m_watch->paintOver(n->id, area, shown + std::chrono::milliseconds(100))) {
                start = *seen - std::min<Clock::duration>(m_watch->clearingTime(n->cellPixels),
                                                          std::chrono::milliseconds(hideAfterMs) / 2);
                n->watched = area;
                m_watchMisses = 0;
            } else {
                m_watch->end();
                ++m_watchMisses;
            }
        }
#endif
        std::optional<Clock::time_point> due;
        if (hideAfterMs >= 0)
            due = start + std::chrono::milliseconds(hideAfterMs);
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
        if (m_frames && hideAfterMs >= 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            due = dueOf(*n);
        }
#endif
        release(*n, due);
    }

    void hide(quint32 window) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_windows.find(window);
        if (it == m_windows.end() || !it->second->mapped || it->second->busy)
            return;
        // The hide is already scheduled from the moment the frame reached the screen.
        if (it->second->due && Clock::now() < *it->second->due)
            return;
        unmap(*it->second, m_c);
    }

    bool mapped(quint32 window) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_windows.find(window);
        return it != m_windows.end() && it->second->mapped;
    }

private:
    struct Native {
        xcb_window_t id = 0;
        uint8_t depth = 0;
        uint16_t width = 0, height = 0;
        // What the frame covers, while it is up without a compositor.
        QImage below;
        xcb_pixmap_t restore = 0;
        xcb_pixmap_t frame = 0;
        std::atomic<bool> mapped{false};    // also read by mapped() while a show or the hide thread works
        bool cleared = false;               // the frame is off the screen, the window not yet unmapped
        bool busy = false;                  // a show is putting a frame up
        std::optional<QRect> watched;       // the frame's area, while the compositor's paints are watched
        std::vector<xcb_rectangle_t> cells; // what the text touches, with a compositor
        double cellPixels = 0;
        std::optional<Clock::time_point> due;
        // Under Xwayland: the request that asks when the compositor has taken the frame, and its answer.
        uint32_t serial = 0;
        std::optional<Clock::time_point> taken;
        Clock::duration hideAfter{};
        Clock::time_point sent, latest;
    };

#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
    // When an Xwayland frame goes (under m_mutex): the clearing is to be taken whole frames after the
    // frame that took the frame up; never later than the frame's latest moment. A window mapped anew may
    // be answered for before the compositor shows it (mutter): its clearing goes half a frame before the
    // frame that is to take it. A window that stays mapped is answered for once its new content is on the
    // screen (weston): its clearing goes a whole frame before, so a one-frame flash clears at once.
    Clock::time_point dueOf(const Native& n)
    {
        if (!n.taken)
            return n.latest;
        const Clock::duration period = m_frames->framePeriod();
        const auto frames = std::max<Clock::rep>(1, (n.hideAfter + period / 2) / period);
        const Clock::duration ahead = m_parked ? period : period / 2;
        return std::min(n.latest, *n.taken + frames * period - ahead);
    }

    // The compositor has taken a frame (on the frame clock's thread).
    void taken(xcb_window_t window, uint32_t serial, Clock::time_point at)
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
#endif

    X11Presenter(xcb_connection_t* c, xcb_connection_t* h, int number, bool xwayland)
        : m_c(c), m_h(h), m_xwayland(xwayland)
    {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < number && it.rem; ++i)
            xcb_screen_next(&it);
        m_screen = it.data;
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(number);
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr)) {
            m_cmAtom = reply->atom;
            free(reply);
        }
        for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(m_screen); d.rem;
             xcb_depth_next(&d)) {
            if (d.data->depth != 32)
                continue;
            for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
                 xcb_visualtype_next(&v))
                if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && !m_argbVisual)
                    m_argbVisual = v.data->visual_id;
        }
        if (m_argbVisual) {
            m_argbColormap = xcb_generate_id(c);
            xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, m_argbColormap, m_screen->root, m_argbVisual);
        }
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
        // Under a rootless Xwayland the root's damage says nothing of what the compositor shows.
        if (!m_xwayland)
            m_watch = X11PaintWatch::open(m_screen->root);
#endif
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
        if (m_xwayland && m_argbVisual)
            m_frames = FrameClock::open(
                [this](xcb_window_t w, uint32_t serial, Clock::time_point at) { taken(w, serial, at); });
        m_parked = m_xwayland && chooseParked();
#else
        m_parked = m_xwayland;
#endif
        m_thread = std::thread([this] { run(); });
    }

#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
    // Whether the session's window manager keeps the X windows' stacking order (_NET_CLIENT_LIST_STACKING).
    bool windowManagerStacks()
    {
        auto atom = [&](const char* name) {
            xcb_intern_atom_reply_t* reply =
                xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr);
            const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            free(reply);
            return a;
        };
        const xcb_atom_t stacking = atom("_NET_CLIENT_LIST_STACKING");
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, m_screen->root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 1024),
            nullptr);
        bool found = false;
        if (reply && reply->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            found = std::find(atoms, atoms + count, stacking) != atoms + count;
        }
        free(reply);
        return found;
    }

    // Compositors differ in what they take up soonest: a window mapped anew (mutter, KWin, sway) or one
    // that stays mapped and is moved into place. A window manager that keeps no stacking order of the X
    // windows puts a newly mapped one wherever it likes, under others or not at all (weston, which also
    // hands a mapped window every click over it): there the window stays mapped. Elsewhere both ways are
    // timed with a window of transparent pixels, which shows nothing. Without a way to time them, the
    // window that stays mapped, which never takes a click on any of them.
    bool chooseParked()
    {
        if (!m_frames || !windowManagerStacks())
            return true;
        const QPoint centre(m_screen->width_in_pixels / 2, m_screen->height_in_pixels / 2);
        const xcb_window_t w = xcb_generate_id(m_c);
        const uint32_t values[] = {0, 0, 1, m_argbColormap};
        xcb_create_window(
            m_c, 32, w, m_screen->root, int16_t(centre.x()), int16_t(centre.y()), 32, 32, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, m_argbVisual,
            XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP, values);
        xcb_shape_rectangles(m_c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0,
                             0, nullptr);
        sync();
        m_frames->follow(w);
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
            sync();
            std::this_thread::sleep_for(pause);
        }
        const QPoint corner(m_screen->width_in_pixels - 1, m_screen->height_in_pixels - 1);
        auto place = [&](QPoint at, uint32_t size) {
            const uint32_t geometry[] = {uint32_t(at.x()), uint32_t(at.y()), size, size};
            xcb_configure_window(m_c, w,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 geometry);
        };
        place(corner, 1);
        xcb_map_window(m_c, w);
        sync();
        std::this_thread::sleep_for(pause * 3);
        for (int i = 0; i < 3; ++i) {
            moved.push_back(time([&] {
                place(centre, 32);
                xcb_clear_area(m_c, 0, w, 0, 0, 0, 0);
            }));
            place(corner, 1);
            sync();
            std::this_thread::sleep_for(pause);
        }
        xcb_destroy_window(m_c, w);
        sync();
        const Clock::duration period = m_frames->framePeriod();
        const bool parked = median(moved) + period / 2 < median(mapped);
        qCDebug(lcOverlay) << "taken after a map" << median(mapped).count() / 1000 << "us, after a move"
                           << median(moved).count() / 1000 << "us: the window"
                           << (parked ? "stays" : "is mapped");
        return parked;
    }
#endif

    // Takes the window for a show; null when it is gone.
    Native* claim(quint32 window)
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

    // Gives the window back after a show, with the frame's due time.
    void release(Native& n, std::optional<Clock::time_point> due)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            n.busy = false;
            n.due = n.mapped ? due : std::nullopt;
        }
        m_idle.notify_all();
        m_wake.notify_all();
    }

    // Reads what the screen shows in `area` now into the window's `below`.
    bool grab(Native& n, const QRect& area)
    {
        dropBelow(n);
        n.below = QImage(area.size(), QImage::Format_RGB32);
        if (n.below.isNull())
            return false;
        n.below.fill(Qt::black);
        const int rows = qMax(1, (4 << 20) / qMax(1, area.width() * 4));
        for (int y = 0; y < area.height(); y += rows) {
            const int h = qMin(rows, area.height() - y);
            xcb_get_image_reply_t* reply = xcb_get_image_reply(
                m_c,
                xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, int16_t(area.x()),
                              int16_t(area.y() + y), uint16_t(area.width()), uint16_t(h), ~0u),
                nullptr);
            if (!reply)
                return false;
            const int length = xcb_get_image_data_length(reply);
            if (reply->depth >= 24 && length >= area.width() * h * 4) {
                const uint8_t* data = xcb_get_image_data(reply);
                const int stride = length / h;
                for (int row = 0; row < h; ++row)
                    memcpy(n.below.scanLine(y + row), data + row * stride, size_t(area.width()) * 4);
            }
            free(reply);
        }
        return true;
    }

    void dropBelow(Native& n, xcb_connection_t* c = nullptr)
    {
        if (n.restore)
            xcb_free_pixmap(c ? c : m_c, n.restore);
        n.restore = 0;
        n.below = QImage();
    }

    // Clears only the cells the text touches: the compositor then repaints only them, sooner.
    void clearCells(Native& n, xcb_connection_t* c)
    {
        const uint32_t transparent[] = {0};
        xcb_change_window_attributes(c, n.id, XCB_CW_BACK_PIXEL, transparent);
        constexpr size_t chunk = 16000;
        for (size_t i = 0; i < n.cells.size(); i += chunk)
            xcb_poly_fill_rectangle(c, n.id, gc(n.depth), uint32_t(std::min(chunk, n.cells.size() - i)),
                                    n.cells.data() + i);
    }

    // The cells the text touches, on the screen, for a frame whose top-left corner is at `origin`.
    static QRegion cellsAt(const Native& n, QPoint origin)
    {
        QRegion cells;
        for (const xcb_rectangle_t& r : n.cells)
            cells += QRect(origin.x() + r.x, origin.y() + r.y, r.width, r.height);
        return cells;
    }

#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
    // The hide of a frame is sent as long before its due time as the compositor takes to paint a clearing:
    // before the first frame that is learned from the window mapped transparent over the frame's place
    // and its cells cleared, which shows nothing. Returns whether the window stays mapped, the frame's
    // pixmap its background, to be painted by a clear.
    bool learnClearing(Native& n, const QRect& area, xcb_pixmap_t frame)
    {
        const uint32_t transparent[] = {0};
        xcb_change_window_attributes(m_c, n.id, XCB_CW_BACK_PIXEL, transparent);
        xcb_map_window(m_c, n.id);
        sync();
        const bool seen =
            m_watch->paintOver(n.id, area, Clock::now() + std::chrono::milliseconds(100)).has_value();
        if (seen) {
            const Clock::time_point at = Clock::now();
            clearCells(n, m_c);
            xcb_flush(m_c);
            m_watch->learn(cellsAt(n, area.topLeft()), n.cellPixels, at, at + std::chrono::milliseconds(250));
            m_watch->rebase(n.id);
        } else {
            xcb_unmap_window(m_c, n.id); // no paint seen: the frame goes up the usual way
        }
        const uint32_t background[] = {frame};
        xcb_change_window_attributes(m_c, n.id, XCB_CW_BACK_PIXMAP, background);
        return seen;
    }
#endif

    // Drops everything of the window on the server.
    void drop(Native& n)
    {
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
        if (n.watched)
            m_watch->end();
        n.watched.reset();
#endif
        dropBelow(n);
        if (n.frame)
            xcb_free_pixmap(m_c, n.frame);
        n.frame = 0;
        if (n.id)
            xcb_destroy_window(m_c, n.id);
        n.id = 0;
        n.mapped = false;
    }

    bool makeWindow(Native& n, uint8_t depth)
    {
        const bool argb = depth == 32;
        if (argb && !m_argbVisual)
            return false;
        drop(n);
        n.id = xcb_generate_id(m_c);
        n.depth = depth;
        // A parked window shows its pixel: a transparent one.
        const uint32_t values[] = {m_parked ? 0u : uint32_t(XCB_BACK_PIXMAP_NONE), 0, 1,
                                   argb ? m_argbColormap : m_screen->default_colormap};
        const QPoint at = m_parked ? parking() : QPoint(0, 0);
        xcb_create_window(m_c, depth, n.id, m_screen->root, int16_t(at.x()), int16_t(at.y()), 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, argb ? m_argbVisual : m_screen->root_visual,
                          uint32_t(m_parked ? XCB_CW_BACK_PIXEL : XCB_CW_BACK_PIXMAP) | XCB_CW_BORDER_PIXEL |
                              XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP,
                          values);
        // Every click goes through to the windows below.
        xcb_shape_rectangles(m_c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, n.id, 0,
                             0, 0, nullptr);
        if (m_parked)
            xcb_map_window(m_c, n.id);
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
        if (m_watch) {
            sync(); // the window exists for the watch's connection too
            m_watch->follow(n.id);
        }
#endif
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
        if (m_frames) {
            sync();
            m_frames->follow(n.id);
        }
#endif
        return true;
    }

    // Where a parked window waits between flashes: the screen's last pixel, the one least in the way of a
    // click (a compositor that keeps no surface for a window wholly off the screen never shows it again).
    QPoint parking() const
    {
        return QPoint(m_screen->width_in_pixels - 1, m_screen->height_in_pixels - 1);
    }

    // Moves a cleared window back to its parking place.
    void park(Native& n, xcb_connection_t* c)
    {
        const QPoint at = parking();
        const uint32_t geometry[] = {uint32_t(at.x()), uint32_t(at.y()), 1, 1};
        xcb_configure_window(c, n.id,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             geometry);
    }

    // A graphics context for drawables of `depth`.
    xcb_gcontext_t gc(uint8_t depth)
    {
        std::lock_guard<std::mutex> lock(m_gcMutex);
        xcb_gcontext_t& gc = m_gc[depth];
        if (!gc) {
            const xcb_pixmap_t probe = xcb_generate_id(m_c);
            xcb_create_pixmap(m_c, depth, probe, m_screen->root, 1, 1);
            gc = xcb_generate_id(m_c);
            const uint32_t values[] = {0}; // no GraphicsExpose events for copies
            xcb_create_gc(m_c, gc, probe, XCB_GC_GRAPHICS_EXPOSURES, values);
            xcb_free_pixmap(m_c, probe);
        }
        return gc;
    }

    // A pixmap holding the pixels: over the shared memory when there is some, else sent over the socket.
    xcb_pixmap_t pixmapOf(const QImage& image, uint8_t depth)
    {
        const xcb_pixmap_t pixmap = xcb_generate_id(m_c);
        xcb_create_pixmap(m_c, depth, pixmap, m_screen->root, uint16_t(image.width()),
                          uint16_t(image.height()));
        const int stride = int(image.bytesPerLine());
        const int rows = qMax(1, (4 << 20) / stride);
        for (int y = 0; y < image.height(); y += rows) {
            const int h = qMin(rows, image.height() - y);
            xcb_put_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc(depth), uint16_t(image.width()),
                          uint16_t(h), 0, int16_t(y), 0, depth, uint32_t(stride * h), image.constScanLine(y));
        }
        return pixmap;
    }

    // Takes the frame off the screen in one cheap request: without a compositor the copy of what it
    // covered (the windows below repaint it only when their programs get to it), as fast as the copy that
    // put it up; with one, a clear to transparent. The window and the pixmaps go `lingerMs` later, when
    // the server's work over them (freeing megabytes, exposing the windows below) can no longer delay
    // anyone who is reading the screen just as the frame goes.
    void unmap(Native& n, xcb_connection_t* c, int lingerMs = 0)
    {
        if (!n.cleared) {
            Clock::duration linger = std::chrono::milliseconds(lingerMs);
            if (n.restore) {
                xcb_copy_area(c, n.restore, n.id, gc(n.depth), 0, 0, 0, 0, n.width, n.height);
            } else {
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
                // The compositor is still to paint the clearing: the window goes only after that.
                if (n.watched) {
                    m_watch->cleared(cellsAt(n, n.watched->topLeft()), n.cellPixels, Clock::now());
                    linger += m_watch->clearingTime(n.cellPixels);
                    n.watched.reset();
                }
#endif
                clearCells(n, c);
            }
            sync(c);
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
            if (m_frames && n.serial) {
                auto ms = [&](Clock::time_point t) { return (t - n.sent).count() / 1e6; };
                qCDebug(lcOverlay) << "frame taken after" << (n.taken ? ms(*n.taken) : -1.0)
                                   << "ms, cleared after" << ms(Clock::now()) << "ms; period"
                                   << m_frames->framePeriod().count() / 1e6;
                n.serial = 0;
            }
#endif
            n.cleared = true;
            if (lingerMs > 0) {
                n.due = Clock::now() + linger;
                return;
            }
        }
        if (m_parked) {
            park(n, c); // its background is already the transparent pixel
        } else {
            xcb_unmap_window(c, n.id);
            const uint32_t none[] = {XCB_BACK_PIXMAP_NONE};
            xcb_change_window_attributes(c, n.id, XCB_CW_BACK_PIXMAP, none);
        }
        // Nothing of the frame stays between flashes, neither here nor in the server.
        if (n.frame)
            xcb_free_pixmap(c, n.frame);
        n.frame = 0;
        dropBelow(n, c);
        sync(c);
        n.mapped = false;
        n.cleared = false;
        n.due.reset();
    }

    // Returns once the server has carried out every request sent before.
    void sync(xcb_connection_t* c = nullptr)
    {
        c = c ? c : m_c;
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        // Nothing here asks for events; what comes anyway (an error of a window gone meanwhile) would
        // pile up unread.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            free(event);
        }
    }

    // Takes each frame off the screen at its due time, on an absolute clock.
    void run()
    {
        prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_quit) {
            Native* next = nullptr;
            for (auto& [id, n] : m_windows)
                if (n->mapped && !n->busy && n->due && (!next || *n->due < *next->due))
                    next = n.get();
            if (!next) {
                m_wake.wait(lock);
            } else if (Clock::now() >= *next->due) {
                unmap(*next, m_h, kLingerMs);
            } else {
                m_wake.wait_until(lock, *next->due);
            }
        }
    }

    static constexpr int kLingerMs = 5;
    double m_copyNsPerPixel = 0; // the server's fastest map and copy of a frame, per pixel (GUI thread)
    xcb_connection_t* m_c;
    xcb_connection_t* m_h;
    const bool m_xwayland; // a Wayland session's compositor shows the windows
    bool m_parked = false; // windows stay mapped, parked between flashes (see chooseParked())
    xcb_screen_t* m_screen = nullptr;
    xcb_atom_t m_cmAtom = XCB_ATOM_NONE;
    xcb_visualid_t m_argbVisual = 0;
    xcb_colormap_t m_argbColormap = 0;
    std::mutex m_gcMutex;
    std::map<uint8_t, xcb_gcontext_t> m_gc;
    std::map<quint32, std::unique_ptr<Native>> m_windows;
    quint32 m_nextId = 1;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    bool m_quit = false;
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
    std::unique_ptr<X11PaintWatch> m_watch;
    int m_watchMisses = 0; // frames in a row whose paint was not seen (GUI thread)
    int m_learnings = 0;   // clearings made only to learn the compositor's pace (GUI thread)
#endif
#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
    std::unique_ptr<FrameClock> m_frames;
    uint32_t m_serial = 0;
    struct Taken {
        xcb_window_t window = 0;
        uint32_t serial = 0;
        Clock::time_point at;
    } m_lastTaken;
    std::condition_variable m_takenChanged;
#endif
    std::thread m_thread;
};

} // namespace

NativeOverlay::Presenter* NativeOverlay::Presenter::instance()
{
    static std::unique_ptr<X11Presenter> presenter;
    static bool tried = false;
    if (!tried && qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
        tried = true;
        presenter.reset(X11Presenter::open());
        // Ends the thread and the connection with the application, not at exit.
        QObject::connect(qGuiApp, &QObject::destroyed, [] { presenter.reset(); });
    }
    return presenter.get();
}

#else

NativeOverlay::Presenter* NativeOverlay::Presenter::instance()
{
    return nullptr;
}

#endif
