/*
 * Manages the override-redirect X windows that show frames. The constructor picks the screen,
 * interns the window-type atoms, finds a 32-bit TrueColor visual and checks for Composite 0.2.
 * makeWindow() creates a window with an empty input shape, and grab() captures the screen a frame
 * will cover. unmap() takes a frame down, in one call or in two with a linger between them, and
 * drop() frees everything. In parked mode windows stay mapped as one transparent pixel at the
 * bottom-right corner instead of being unmapped.
 */
#ifdef GLIMMERLINE_HAVE_XCB
#include "overlay/x11/X11OverlayWindows.h"

#include <QByteArray>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/shape.h>
#ifdef GLIMMERLINE_HAVE_XCB_COMPOSITE
#include <xcb/composite.h>
#endif

X11OverlayWindows::X11OverlayWindows(xcb_connection_t* c, int number) : m_c(c)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps forward to screen `number`, stopping where the setup's list ends.
    for (int i = 0; i < number && it.rem; ++i)
        xcb_screen_next(&it);
    m_screen = it.data;
    setScreenSize(QSize(m_screen->width_in_pixels, m_screen->height_in_pixels));
    // A synchronous intern; XCB_ATOM_NONE when no reply comes.
    auto atom = [c](const QByteArray& name) {
        xcb_atom_t a = XCB_ATOM_NONE;
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr)) {
            a = reply->atom;
            free(reply);
        }
        return a;
    };
    // The compositing manager's selection for this screen, such as _NET_WM_CM_S0 for screen 0.
    m_cmAtom = atom("_NET_WM_CM_S" + QByteArray::number(number));
    m_typeAtom = atom("_NET_WM_WINDOW_TYPE");
    // KWin's on-screen display, then the notification that every other reader of the type knows.
    m_types = {atom("_KDE_NET_WM_WINDOW_TYPE_ON_SCREEN_DISPLAY"), atom("_NET_WM_WINDOW_TYPE_NOTIFICATION")};
    // The first TrueColor visual of depth 32 becomes the ARGB visual; without one, makeWindow()
    // refuses depth 32.
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(m_screen); d.rem; xcb_depth_next(&d)) {
        if (d.data->depth != 32)
            continue;
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && !m_argbVisual)
                m_argbVisual = v.data->visual_id;
    }
    if (m_argbVisual) {
        m_argbColormap = xcb_generate_id(c);
        // A window whose visual differs from the root's needs a colormap of that visual, so one is
        // made once here for every ARGB window.
        xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, m_argbColormap, m_screen->root, m_argbVisual);
    }
#ifdef GLIMMERLINE_HAVE_XCB_COMPOSITE
    const xcb_query_extension_reply_t* composite = xcb_get_extension_data(c, &xcb_composite_id);
    if (composite && composite->present) {
        if (xcb_composite_query_version_reply_t* version =
                xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 2), nullptr)) {
            // hold() names window pixmaps, which needs Composite 0.2 or later.
            m_composite = version->major_version > 0 || version->minor_version >= 2;
            free(version);
        }
    }
#endif
}

bool X11OverlayWindows::grab(Native& n, const QRect& area)
{
    dropBelow(n);
    n.below = QImage(area.size(), QImage::Format_RGB32);
    if (n.below.isNull())
        return false;
    n.below.fill(Qt::black);
    // Rows per GetImage so each reply stays near 4 MiB: an area 1920 wide takes (4<<20)/7680 = 546
    // rows at a time; 1 at the least.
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
        // A reply of lower depth or too short a length is skipped, and that strip stays black from
        // the fill above.
        if (reply->depth >= 24 && length >= area.width() * h * 4) {
            const uint8_t* data = xcb_get_image_data(reply);
            // The stride comes from the reply's length, since the server may pad each line beyond
            // width*4 bytes.
            const int stride = length / h;
            for (int row = 0; row < h; ++row)
                memcpy(n.below.scanLine(y + row), data + row * stride, size_t(area.width()) * 4);
        }
        free(reply);
    }
    return true;
}

void X11OverlayWindows::dropBelow(Native& n, xcb_connection_t* c)
{
    if (n.restore)
        xcb_free_pixmap(c ? c : m_c, n.restore);
    n.restore = 0;
    n.below = QImage();
}

void X11OverlayWindows::clearCells(Native& n, xcb_connection_t* c)
{
    const uint32_t transparent[] = {0};
    // The default GC foreground is 0, so the fills below clear each cell to transparent, and the
    // background pixel 0 does the same for any later exposure.
    xcb_change_window_attributes(c, n.id, XCB_CW_BACK_PIXEL, transparent);
    // Chunks of 16000 rectangles, 8 bytes each, keep every PolyFillRectangle under the core
    // protocol's request size.
    constexpr size_t chunk = 16000;
    for (size_t i = 0; i < n.cells.size(); i += chunk)
        xcb_poly_fill_rectangle(c, n.id, gc(n.depth), uint32_t(std::min(chunk, n.cells.size() - i)),
                                n.cells.data() + i);
}

// Cell rectangles are relative to the window; `origin` moves them to screen coordinates for the
// watch.
QRegion X11OverlayWindows::cellsAt(const Native& n, QPoint origin)
{
    QRegion cells;
    for (const xcb_rectangle_t& r : n.cells)
        cells += QRect(origin.x() + r.x, origin.y() + r.y, r.width, r.height);
    return cells;
}

#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
// Maps the window with a transparent background and waits up to 100 ms for the watch to see the
// compositor paint it. If it does, the cells are cleared and the watch learns, for up to 250 ms,
// how long clearing takes to appear. If not, the window is unmapped again. Either way the
// background becomes the frame pixmap, and the result says whether the window stays mapped.
bool X11OverlayWindows::learnClearing(Native& n, const QRect& area, xcb_pixmap_t frame)
{
    const uint32_t transparent[] = {0};
    xcb_change_window_attributes(m_c, n.id, XCB_CW_BACK_PIXEL, transparent);
    xcb_map_window(m_c, n.id);
    // The map must have been processed before the watch starts waiting for its paint.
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

// Each handle is freed and zeroed, so a second call, or one on a Native without a window, sends
// nothing.
void X11OverlayWindows::drop(Native& n)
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
    if (n.held)
        xcb_free_pixmap(m_c, n.held);
    n.held = 0;
    if (n.id)
        xcb_destroy_window(m_c, n.id);
    n.id = 0;
    n.mapped = false;
}

void X11OverlayWindows::withdraw(Native& n, xcb_connection_t* c)
{
#ifdef GLIMMERLINE_HAVE_XCB_DAMAGE
    if (n.watched)
        m_watch->end();
    n.watched.reset();
#endif
    // Setting cleared first makes unmap() skip the clearing and the linger and go straight to
    // unmapping or parking.
    n.cleared = true;
    unmap(n, c);
}

// Any earlier window of `n` is dropped first; false only when depth 32 is asked for without an
// ARGB visual.
bool X11OverlayWindows::makeWindow(Native& n, uint8_t depth)
{
    const bool argb = depth == 32;
    if (argb && !m_argbVisual)
        return false;
    drop(n);
    n.id = xcb_generate_id(m_c);
    n.depth = depth;
    n.madeFor = screenSize();
    // A parked window shows its pixel: a transparent one.
    const uint32_t values[] = {m_parked ? 0u : uint32_t(XCB_BACK_PIXMAP_NONE), 0, 1,
                               argb ? m_argbColormap : m_screen->default_colormap};
    const QPoint at = m_parked ? parking() : QPoint(0, 0);
    // The values follow the mask's bit order: background, border pixel 0 (a visual unlike the
    // root's needs a border pixel), override-redirect 1, colormap.
    xcb_create_window(m_c, depth, n.id, m_screen->root, int16_t(at.x()), int16_t(at.y()), 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, argb ? m_argbVisual : m_screen->root_visual,
                      uint32_t(m_parked ? XCB_CW_BACK_PIXEL : XCB_CW_BACK_PIXMAP) | XCB_CW_BORDER_PIXEL |
                          XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP,
                      values);
    // Every click goes through to the windows below.
    xcb_shape_rectangles(m_c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, n.id, 0, 0, 0,
                         nullptr);
    markAsNotification(n.id);
    // A parked window is mapped at once and stays mapped as one transparent pixel at the corner.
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
        // FrameClock selects Present events from its own connection, so the window must exist at
        // the server before follow().
        sync();
        m_frames->follow(n.id);
    }
#endif
    return true;
}

void X11OverlayWindows::markAsNotification(xcb_window_t window)
{
    // Skipped when the type atom could not be interned; the property lists both types, the KWin
    // one first.
    if (m_typeAtom != XCB_ATOM_NONE)
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, m_typeAtom, XCB_ATOM_ATOM, 32,
                            uint32_t(m_types.size()), m_types.data());
}

QSize X11OverlayWindows::screenSize() const
{
    // Width in the high 16 bits and height in the low 16, so both go in one atomic word: 1920x1080
    // is stored as 0x07800438.
    const uint32_t size = m_screenSize.load();
    return QSize(int(size >> 16), int(size & 0xFFFF));
}

void X11OverlayWindows::setScreenSize(QSize size)
{
    m_screenSize = uint32_t(size.width()) << 16 | uint32_t(size.height() & 0xFFFF);
}

QPoint X11OverlayWindows::parking() const
{
    const QSize screen = screenSize();
    return QPoint(screen.width() - 1, screen.height() - 1);
}

#ifdef GLIMMERLINE_HAVE_XCB_COMPOSITE
void X11OverlayWindows::hold(Native& n)
{
    // Only with Composite 0.2, and only once per frame; unmap() or drop() frees the named pixmap.
    if (!m_composite || n.held)
        return;
    n.held = xcb_generate_id(m_c);
    xcb_composite_name_window_pixmap(m_c, n.id, n.held);
}
#endif

void X11OverlayWindows::park(Native& n, xcb_connection_t* c)
{
    const QPoint at = parking();
    const uint32_t geometry[] = {uint32_t(at.x()), uint32_t(at.y()), 1, 1};
    // Parking moves the window to the corner and shrinks it to one pixel instead of unmapping it.
    xcb_configure_window(c, n.id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         geometry);
}

xcb_gcontext_t X11OverlayWindows::gc(uint8_t depth)
{
    std::lock_guard<std::mutex> lock(m_gcMutex);
    xcb_gcontext_t& gc = m_gc[depth];
    if (!gc) {
        // A GC is made against a drawable of its depth; a 1x1 pixmap serves and is freed at once,
        // and the GC stays valid.
        const xcb_pixmap_t probe = xcb_generate_id(m_c);
        xcb_create_pixmap(m_c, depth, probe, m_screen->root, 1, 1);
        gc = xcb_generate_id(m_c);
        const uint32_t values[] = {0}; // no GraphicsExpose events for copies
        xcb_create_gc(m_c, gc, probe, XCB_GC_GRAPHICS_EXPOSURES, values);
        xcb_free_pixmap(m_c, probe);
    }
    return gc;
}

xcb_pixmap_t X11OverlayWindows::pixmapOf(const QImage& image, uint8_t depth)
{
    const xcb_pixmap_t pixmap = xcb_generate_id(m_c);
    xcb_create_pixmap(m_c, depth, pixmap, m_screen->root, uint16_t(image.width()), uint16_t(image.height()));
    const int stride = int(image.bytesPerLine());
    // Uploaded in strips of about 4 MiB, as in grab(); each strip is stride*h bytes of the image
    // as it stands.
    const int rows = qMax(1, (4 << 20) / stride);
    for (int y = 0; y < image.height(); y += rows) {
        const int h = qMin(rows, image.height() - y);
        xcb_put_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc(depth), uint16_t(image.width()), uint16_t(h),
                      0, int16_t(y), 0, depth, uint32_t(stride * h), image.constScanLine(y));
    }
    return pixmap;
}

// With lingerMs > 0 the first call clears what the frame showed and sets n.due, and a later call,
// with cleared then true, unmaps or parks and frees the pixmaps. With lingerMs of 0 both steps
// happen in one call.
void X11OverlayWindows::unmap(Native& n, xcb_connection_t* c, int lingerMs)
{
    if (!n.cleared) {
        Clock::duration linger = std::chrono::milliseconds(lingerMs);
        if (n.restore) {
            // With a saved restore pixmap the captured screen is copied back over the whole
            // window.
            xcb_copy_area(c, n.restore, n.id, gc(n.depth), 0, 0, 0, 0, n.width, n.height);
        } else if (n.held && lingerMs > 0) {
            // New pixels for the window, one transparent pixel in its place: a move would take effect at
            // once, and the frame would go up, if at all, where the window had gone. The parking comes later.
            const uint32_t transparent[] = {0};
            xcb_change_window_attributes(c, n.id, XCB_CW_BACK_PIXEL, transparent);
            const uint32_t size[] = {1, 1};
            xcb_configure_window(c, n.id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
            // With the window's pixmap held, the linger lasts at least kHeldMs.
            linger = std::max(linger, Clock::duration(std::chrono::milliseconds(kHeldMs)));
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
        // A round trip, so the clearing has been processed before the timing below and before the
        // due time is taken.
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
        // Only the clearing is done now; the rest waits for a later call after n.due.
        if (lingerMs > 0) {
            n.due = Clock::now() + linger;
            return;
        }
    }
    if (m_parked) {
        park(n, c); // its background is already the transparent pixel
    } else {
        // The background becomes None after the unmap, so the window holds no reference to the
        // frame pixmap freed below.
        xcb_unmap_window(c, n.id);
        const uint32_t none[] = {XCB_BACK_PIXMAP_NONE};
        xcb_change_window_attributes(c, n.id, XCB_CW_BACK_PIXMAP, none);
    }
    // Nothing of the frame stays between flashes, neither here nor in the server.
    if (n.frame)
        xcb_free_pixmap(c, n.frame);
    n.frame = 0;
    if (n.held)
        xcb_free_pixmap(c, n.held);
    n.held = 0;
    dropBelow(n, c);
    // A round trip, so the unmap and frees have been processed before mapped turns false.
    sync(c);
    n.mapped = false;
    n.cleared = false;
    n.due.reset();
}

#ifdef GLIMMERLINE_HAVE_XCB_PRESENT
// True when _NET_SUPPORTED on the root lists _NET_CLIENT_LIST_STACKING; only the first 1024 atoms
// of that list are read.
bool X11OverlayWindows::windowManagerStacks()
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
        // The value's length is in bytes, four to an atom of format 32.
        const int count = xcb_get_property_value_length(reply) / 4;
        found = std::find(atoms, atoms + count, stacking) != atoms + count;
    }
    free(reply);
    return found;
}
#endif

void X11OverlayWindows::sync(xcb_connection_t* c)
{
    c = c ? c : m_c;
    // GetInputFocus's reply comes only after the server has processed every earlier request on
    // `c`.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // Nothing here asks for events; what comes anyway (an error of a window gone meanwhile) would
    // pile up unread.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        free(event);
    }
}
#endif
