#include "platform/desktop/NativeOverlay.h"

#include <QGuiApplication>
#include <QWindow>
#include <vector>

#ifdef GLIMMERLINE_HAVE_XCB
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The number of the X screen the window lives on, for the compositor's selection name.
int screenNumber(xcb_connection_t* c, xcb_window_t window)
{
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!geometry)
        return 0;
    const xcb_window_t root = geometry->root;
    free(geometry);
    int n = 0;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem;
         xcb_screen_next(&it), ++n)
        if (it.data->root == root)
            return n;
    return 0;
}

} // namespace

Qt::WindowFlags NativeOverlay::windowFlags()
{
    // Override-redirect: mapped and unmapped at once, above managed windows, no taskbar entry.
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint;
}

void NativeOverlay::raise(QWindow* window)
{
    if (connection() && window)
        window->raise();
}

bool NativeOverlay::compositorActive(QWindow* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return true;
    static int cachedScreen = -1;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    const int screen = screenNumber(c, xcb_window_t(window->winId()));
    if (screen != cachedScreen) {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
        if (!reply)
            return true;
        atom = reply->atom;
        free(reply);
        cachedScreen = screen;
    }
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr);
    const bool active = owner && owner->owner != XCB_NONE;
    free(owner);
    return active;
}

void NativeOverlay::setShape(QWindow* window, const QImage& image, const QRect& bounds)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    // Runs of opaque-enough pixels per row; a row equal to the one above extends its rectangles.
    std::vector<xcb_rectangle_t> rects;
    std::vector<xcb_rectangle_t> previous, current;
    const QRect area = bounds & image.rect();
    auto flushRow = [&](int y) {
        if (current.size() == previous.size() &&
            std::equal(current.begin(), current.end(), previous.begin(),
                       [](const auto& a, const auto& b) { return a.x == b.x && a.width == b.width; })) {
            const size_t first = rects.size() - previous.size();
            for (size_t i = first; i < rects.size(); ++i)
                ++rects[i].height;
        } else {
            for (xcb_rectangle_t r : current) {
                r.y = int16_t(y);
                rects.push_back(r);
            }
            previous = current;
        }
        current.clear();
    };
    for (int y = area.top(); y <= area.bottom() && !area.isEmpty(); ++y) {
        // Premultiplied ARGB: alpha of 128 or more is the top bit of the pixel.
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        int x = area.left();
        while (x <= area.right()) {
            while (x <= area.right() && line[x] < 0x80000000u)
                ++x;
            if (x > area.right())
                break;
            const int start = x;
            while (x <= area.right() && line[x] >= 0x80000000u)
                ++x;
            current.push_back(xcb_rectangle_t{int16_t(start), 0, uint16_t(x - start), 1});
        }
        flushRow(y);
    }
    const xcb_window_t id = xcb_window_t(window->winId());
    constexpr size_t chunk = 16000;
    if (rects.empty()) {
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             0, nullptr);
    }
    for (size_t i = 0; i < rects.size(); i += chunk) {
        const uint32_t n = uint32_t(std::min(chunk, rects.size() - i));
        xcb_shape_rectangles(c, i == 0 ? XCB_SHAPE_SO_SET : XCB_SHAPE_SO_UNION, XCB_SHAPE_SK_BOUNDING,
                             XCB_CLIP_ORDERING_UNSORTED, id, 0, 0, n, rects.data() + i);
    }
    // Not flushed here: the pixels that fill the shape follow in the same write.
}

void NativeOverlay::clearShape(QWindow* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, xcb_window_t(window->winId()), 0, 0, XCB_NONE);
}

void NativeOverlay::beginUpdate()
{
    if (xcb_connection_t* c = connection())
        xcb_grab_server(c);
}

void NativeOverlay::endUpdate()
{
    if (xcb_connection_t* c = connection()) {
        xcb_ungrab_server(c);
        xcb_flush(c);
    }
}

void NativeOverlay::sync()
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

#else

Qt::WindowFlags NativeOverlay::windowFlags()
{
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint;
}
bool NativeOverlay::compositorActive(QWindow*)
{
    return true;
}
void NativeOverlay::raise(QWindow*) {}
void NativeOverlay::setShape(QWindow*, const QImage&, const QRect&) {}
void NativeOverlay::clearShape(QWindow*) {}
void NativeOverlay::beginUpdate() {}
void NativeOverlay::endUpdate() {}
void NativeOverlay::sync() {}

#endif
