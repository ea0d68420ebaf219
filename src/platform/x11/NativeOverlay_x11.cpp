#include "platform/NativeOverlay.h"

#include <QGuiApplication>

Qt::WindowFlags NativeOverlay::windowFlags()
{
    // Override-redirect: mapped and unmapped at once, above managed windows, no taskbar entry.
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint;
}

#ifdef GLIMMERLINE_HAVE_XCB
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <sys/prctl.h>
#include <thread>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

// The cells of `cell` pixels that the text touches, as rectangles; a band of cells equal to the one above
// extends its rectangles. The server's work at each map and unmap grows with the number of rectangles:
// a shape traced pixel by pixel costs it tens of milliseconds, and the flash that much.
std::vector<xcb_rectangle_t> shapeOf(const QImage& image, int cell)
{
    std::vector<xcb_rectangle_t> rects, previous, current;
    const int columns = (image.width() + cell - 1) / cell;
    std::vector<char> touched(static_cast<size_t>(columns), 0);
    for (int top = 0; top < image.height(); top += cell) {
        const int bottom = std::min(image.height(), top + cell);
        std::fill(touched.begin(), touched.end(), 0);
        for (int y = top; y < bottom; ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (line[x] >> 24)
                    touched[size_t(x / cell)] = 1;
        }
        for (int c = 0; c < columns;) {
            while (c < columns && !touched[size_t(c)])
                ++c;
            if (c >= columns)
                break;
            const int start = c;
            while (c < columns && touched[size_t(c)])
                ++c;
            const int right = std::min(image.width(), c * cell);
            current.push_back(xcb_rectangle_t{int16_t(start * cell), 0, uint16_t(right - start * cell), 0});
        }
        const int height = bottom - top;
        if (!previous.empty() && current.size() == previous.size() &&
            std::equal(current.begin(), current.end(), previous.begin(),
                       [](const auto& a, const auto& b) { return a.x == b.x && a.width == b.width; })) {
            for (size_t i = rects.size() - previous.size(); i < rects.size(); ++i)
                rects[i].height = uint16_t(rects[i].height + height);
        } else {
            for (xcb_rectangle_t r : current) {
                r.y = int16_t(top);
                r.height = uint16_t(height);
                rects.push_back(r);
            }
            previous = current;
        }
        current.clear();
    }
    return rects;
}

class X11Presenter : public NativeOverlay::Presenter {
public:
    static X11Presenter* open()
    {
        int number = 0;
        xcb_connection_t* c = xcb_connect(nullptr, &number);
        if (!c || xcb_connection_has_error(c)) {
            if (c)
                xcb_disconnect(c);
            return nullptr;
        }
        return new X11Presenter(c, number);
    }

    ~X11Presenter() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
        xcb_disconnect(m_c);
    }

    quint32 createWindow() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const quint32 id = m_nextId++;
        m_windows[id] = Native();
        return id;
    }

    void destroyWindow(quint32 window) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_windows.find(window);
        if (it == m_windows.end())
            return;
        if (it->second.restore)
            xcb_free_pixmap(m_c, it->second.restore);
        if (it->second.id)
            xcb_destroy_window(m_c, it->second.id);
        xcb_flush(m_c);
        m_windows.erase(it);
    }

    bool compositorActive() override
    {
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
        if (area.isEmpty() || frame.isNull() || k == 0) {
            hideNow(window);
            return;
        }
        const bool composited = compositorActive();
        const QImage source = frame.copy(QRect(area.topLeft() - at, area.size()));
        QImage pixels(area.size(), QImage::Format_ARGB32_Premultiplied);
        std::vector<xcb_rectangle_t> shape;
        QImage below;
        if (composited) {
            // The window's alpha blends it; the darkness scales every premultiplied channel.
            for (int y = 0; y < area.height(); ++y) {
                const auto* from = reinterpret_cast<const quint32*>(source.constScanLine(y));
                auto* to = reinterpret_cast<quint32*>(pixels.scanLine(y));
                for (int x = 0; x < area.width(); ++x)
                    to[x] = scale(from[x], k);
            }
        } else {
            // No compositor blends for us: blend the text over what is on the screen now, and let only
            // the cells the text touches show; around the text they show what was there.
            below = grab(area);
            for (int y = 0; y < area.height(); ++y) {
                const auto* from = reinterpret_cast<const quint32*>(source.constScanLine(y));
                const auto* under = reinterpret_cast<const quint32*>(below.constScanLine(y));
                auto* to = reinterpret_cast<quint32*>(pixels.scanLine(y));
                for (int x = 0; x < area.width(); ++x) {
                    const quint32 s = scale(from[x], k);
                    to[x] = qAlpha(s) == 0 ? (under[x] & 0xFFFFFFu) : (over(s, under[x]) | 0xFF000000u);
                }
            }
            shape = shapeOf(pixels, 32);
            if (shape.empty()) {
                hideNow(window);
                return;
            }
        }

        std::unique_lock<std::mutex> lock(m_mutex);
        auto it = m_windows.find(window);
        if (it == m_windows.end())
            return;
        Native& n = it->second;
        const uint8_t depth = composited ? 32 : m_screen->root_depth;
        if (!n.id || n.depth != depth) {
            if (n.restore)
                xcb_free_pixmap(m_c, n.restore);
            if (n.id)
                xcb_destroy_window(m_c, n.id);
            n = Native();
            if (!makeWindow(n, depth))
                return;
        }
        const xcb_pixmap_t pixmap = upload(pixels, depth);
        if (n.restore)
            xcb_free_pixmap(m_c, n.restore);
        // Without a compositor the windows below repaint what the frame covered only when their
        // programs get to it; the frame puts back what it covered itself, at once, as it goes.
        n.restore = below.isNull() ? 0 : upload(below, depth);
        const uint32_t background[] = {pixmap};
        xcb_change_window_attributes(m_c, n.id, XCB_CW_BACK_PIXMAP, background);
        // The server keeps the pixmap while it is the window's background.
        xcb_free_pixmap(m_c, pixmap);
        const uint32_t geometry[] = {uint32_t(area.x()), uint32_t(area.y()), uint32_t(area.width()),
                                     uint32_t(area.height()), XCB_STACK_MODE_ABOVE};
        xcb_configure_window(m_c, n.id,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                             geometry);
        if (composited) {
            xcb_shape_mask(m_c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, n.id, 0, 0, XCB_NONE);
        } else {
            constexpr size_t chunk = 16000;
            for (size_t i = 0; i < shape.size(); i += chunk)
                xcb_shape_rectangles(m_c, i == 0 ? XCB_SHAPE_SO_SET : XCB_SHAPE_SO_UNION,
                                     XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, n.id, 0, 0,
                                     uint32_t(std::min(chunk, shape.size() - i)), shape.data() + i);
        }
        // The server paints the background as it maps: the frame appears whole, in one request.
        if (n.mapped)
            xcb_clear_area(m_c, 0, n.id, 0, 0, 0, 0);
        else
            xcb_map_window(m_c, n.id);
        sync();
        n.mapped = true;
        n.due.reset();
        if (hideAfterMs >= 0)
            n.due = Clock::now() + std::chrono::milliseconds(hideAfterMs);
        lock.unlock();
        m_wake.notify_all();
    }

    void hide(quint32 window) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_windows.find(window);
        if (it == m_windows.end() || !it->second.mapped)
            return;
        // The hide is already scheduled from the moment the frame reached the screen.
        if (it->second.due && Clock::now() < *it->second.due)
            return;
        unmap(it->second);
    }

    bool mapped(quint32 window) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_windows.find(window);
        return it != m_windows.end() && it->second.mapped;
    }

private:
    struct Native {
        xcb_window_t id = 0;
        uint8_t depth = 0;
        xcb_pixmap_t restore = 0; // what the frame covers, while it is up without a compositor
        bool mapped = false;
        std::optional<Clock::time_point> due;
    };

    X11Presenter(xcb_connection_t* c, int number) : m_c(c)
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
        m_thread = std::thread([this] { run(); });
    }

    static quint32 scale(quint32 p, int k)
    {
        if (k >= 256)
            return p;
        return (((p >> 24) * k >> 8) << 24) | ((((p >> 16) & 0xFF) * k >> 8) << 16) |
               ((((p >> 8) & 0xFF) * k >> 8) << 8) | ((p & 0xFF) * k >> 8);
    }

    // Premultiplied `s` over the opaque `d`.
    static quint32 over(quint32 s, quint32 d)
    {
        const quint32 inverse = 255 - qAlpha(s);
        auto channel = [&](int shift) {
            return ((s >> shift) & 0xFF) + (((d >> shift) & 0xFF) * inverse + 127) / 255;
        };
        return (qMin(255u, channel(16)) << 16) | (qMin(255u, channel(8)) << 8) | qMin(255u, channel(0));
    }

    // What the screen shows in `area` now.
    QImage grab(const QRect& area)
    {
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        const int rows = qMax(1, (4 << 20) / qMax(1, area.width() * 4));
        for (int y = 0; y < area.height(); y += rows) {
            const int h = qMin(rows, area.height() - y);
            xcb_get_image_reply_t* reply = xcb_get_image_reply(
                m_c,
                xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, int16_t(area.x()),
                              int16_t(area.y() + y), uint16_t(area.width()), uint16_t(h), ~0u),
                nullptr);
            if (!reply)
                continue;
            const int length = xcb_get_image_data_length(reply);
            if (reply->depth >= 24 && length >= area.width() * h * 4) {
                const uint8_t* data = xcb_get_image_data(reply);
                const int stride = length / h;
                for (int row = 0; row < h; ++row)
                    memcpy(image.scanLine(y + row), data + row * stride, size_t(area.width()) * 4);
            }
            free(reply);
        }
        return image;
    }

    bool makeWindow(Native& n, uint8_t depth)
    {
        const bool argb = depth == 32;
        if (argb && !m_argbVisual)
            return false;
        n.id = xcb_generate_id(m_c);
        n.depth = depth;
        const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, 1,
                                   argb ? m_argbColormap : m_screen->default_colormap};
        xcb_create_window(
            m_c, depth, n.id, m_screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            argb ? m_argbVisual : m_screen->root_visual,
            XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP, values);
        // Every click goes through to the windows below.
        xcb_shape_rectangles(m_c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, n.id, 0,
                             0, 0, nullptr);
        return true;
    }

    xcb_pixmap_t upload(const QImage& pixels, uint8_t depth)
    {
        const xcb_pixmap_t pixmap = xcb_generate_id(m_c);
        xcb_create_pixmap(m_c, depth, pixmap, m_screen->root, uint16_t(pixels.width()),
                          uint16_t(pixels.height()));
        xcb_gcontext_t& gc = m_gc[depth];
        if (!gc) {
            gc = xcb_generate_id(m_c);
            xcb_create_gc(m_c, gc, pixmap, 0, nullptr);
        }
        const int stride = int(pixels.bytesPerLine());
        const int rows = qMax(1, (4 << 20) / stride);
        for (int y = 0; y < pixels.height(); y += rows) {
            const int h = qMin(rows, pixels.height() - y);
            xcb_put_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(pixels.width()), uint16_t(h),
                          0, int16_t(y), 0, depth, uint32_t(stride * h), pixels.constScanLine(y));
        }
        return pixmap;
    }

    void unmap(Native& n)
    {
        if (n.restore) {
            const uint32_t restore[] = {n.restore};
            xcb_change_window_attributes(m_c, n.id, XCB_CW_BACK_PIXMAP, restore);
            xcb_clear_area(m_c, 0, n.id, 0, 0, 0, 0);
            xcb_free_pixmap(m_c, n.restore);
            n.restore = 0;
        }
        xcb_unmap_window(m_c, n.id);
        // Lets the server free the frame's pixmap: nothing of it stays between flashes.
        const uint32_t none[] = {XCB_BACK_PIXMAP_NONE};
        xcb_change_window_attributes(m_c, n.id, XCB_CW_BACK_PIXMAP, none);
        sync();
        n.mapped = false;
        n.due.reset();
    }

    void hideNow(quint32 window)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_windows.find(window);
        if (it != m_windows.end() && it->second.mapped)
            unmap(it->second);
    }

    // Returns once the server has carried out every request sent before.
    void sync() { free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    // Takes each frame off the screen at its due time, on an absolute clock.
    void run()
    {
        prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_quit) {
            Native* next = nullptr;
            for (auto& [id, n] : m_windows)
                if (n.mapped && n.due && (!next || *n.due < *next->due))
                    next = &n;
            if (!next) {
                m_wake.wait(lock);
            } else if (Clock::now() >= *next->due) {
                unmap(*next);
            } else {
                m_wake.wait_until(lock, *next->due);
            }
        }
    }

    xcb_connection_t* m_c;
    xcb_screen_t* m_screen = nullptr;
    xcb_atom_t m_cmAtom = XCB_ATOM_NONE;
    xcb_visualid_t m_argbVisual = 0;
    xcb_colormap_t m_argbColormap = 0;
    std::map<uint8_t, xcb_gcontext_t> m_gc;
    std::map<quint32, Native> m_windows;
    quint32 m_nextId = 1;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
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
