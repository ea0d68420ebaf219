// The overlay presenter as in a Wayland session whose Xwayland has no GPU: Present's completions keep the
// X server's own clock, as Xvfb's do, so nothing tells when the compositor shows a frame. The compositor
// reads a window's own pixels whenever it draws: they must never be drawn over before it has.
#include "overlay/x11/X11Presenter.h"

#include <QImage>
#include <QtTest>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <xcb/composite.h>
#include <xcb/xcb.h>

namespace {

constexpr QRgb kText = 0xFFFF0000;

struct Geometry {
    xcb_window_t window = 0;
    QRect rect;
};

// The top-level windows and where they are, as the test's own connection sees them.
std::vector<Geometry> topLevels(xcb_connection_t* c)
{
    std::vector<Geometry> windows;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    if (!tree)
        return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        if (xcb_get_geometry_reply_t* g =
                xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr)) {
            windows.push_back({children[i], QRect(g->x, g->y, g->width, g->height)});
            free(g);
        }
    }
    free(tree);
    return windows;
}

QRect geometryOf(xcb_connection_t* c, xcb_window_t window)
{
    for (const Geometry& g : topLevels(c))
        if (g.window == window)
            return g.rect;
    return {};
}

// The pixels of a depth-32 drawable, as the server holds them.
QImage pixelsOf(xcb_connection_t* c, xcb_drawable_t drawable, QSize size)
{
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0,
                                          uint16_t(size.width()), uint16_t(size.height()), ~0u),
                            nullptr);
    if (!reply)
        return {};
    const QImage image(xcb_get_image_data(reply), size.width(), size.height(), size.width() * 4,
                       QImage::Format_ARGB32_Premultiplied);
    QImage copy = image.copy();
    free(reply);
    return copy;
}

} // namespace

class E2eXwaylandPresenter : public QObject {
    Q_OBJECT

private slots:
    void heldFrameIsNeverDrawnOver();
};

void E2eXwaylandPresenter::heldFrameIsNeverDrawnOver()
{
    // A Wayland session: the presenter takes the X server for its Xwayland. No window manager keeps the
    // stacking order here, so the window stays mapped and parked, as on weston.
    qputenv("WAYLAND_DISPLAY", "wayland-glimmerline-test");
    std::unique_ptr<X11Presenter> presenter(X11Presenter::open());
    QVERIFY(presenter);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(c));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const QRect parking(screen->width_in_pixels - 1, screen->height_in_pixels - 1, 1, 1);

    const std::vector<Geometry> before = topLevels(c);
    const quint32 overlay = presenter->createWindow();
    QVERIFY(overlay);
    xcb_window_t window = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const Geometry& g : topLevels(c))
                if (g.rect == parking && std::none_of(before.begin(), before.end(), [&](const Geometry& b) {
                        return b.window == g.window;
                    }))
                    window = g.window;
            return window != 0;
        }(),
        5000);
    QTest::qWait(200); // the server's answer to the clock's first question

    QImage frame(120, 60, QImage::Format_ARGB32_Premultiplied);
    frame.fill(kText);
    const QRect area(QPoint(100, 100), frame.size());
    presenter->show(overlay, frame, area.topLeft(), 1.0, 1000);
    QCOMPARE(geometryOf(c, window), area);

    // The test holds the pixels the frame went up in, as the compositor would hold them until it draws.
    const xcb_pixmap_t shown = xcb_generate_id(c);
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, window, shown));
    QVERIFY2(!error, "the overlay window has no pixels of its own");
    QCOMPARE(pixelsOf(c, shown, area.size()).pixel(60, 30), kText);

    // The frame goes: the window is parked again, showing nothing, and the pixels it went up in still hold
    // the frame, never cleared in place.
    QTRY_COMPARE_WITH_TIMEOUT(geometryOf(c, window), parking, 5000);
    QCOMPARE(pixelsOf(c, window, QSize(1, 1)).pixel(0, 0), 0u);
    const QImage held = pixelsOf(c, shown, area.size());
    QCOMPARE(held.size(), area.size());
    for (int y = 0; y < held.height(); ++y)
        for (int x = 0; x < held.width(); ++x)
            if (held.pixel(x, y) != kText)
                QFAIL(qPrintable(QStringLiteral("the frame's pixel %1,%2 was drawn over").arg(x).arg(y)));
    QTRY_VERIFY_WITH_TIMEOUT(!presenter->mapped(overlay), 3000);

    xcb_free_pixmap(c, shown);
    xcb_disconnect(c);
    presenter.reset();
}

QTEST_GUILESS_MAIN(E2eXwaylandPresenter)
#include "e2e_xwayland_presenter.moc"
