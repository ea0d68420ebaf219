// e2e: twoscreens
// A server with two X screens (each its own desktop, as a multi-head server has): the program
// flashes on the X screen its panel is on, each flash once, in one overlay window.
#include "e2e/WatchedFlashes.h"

#include <QtTest>
#include <algorithm>
#include <vector>
#include <xcb/xcb.h>

namespace {

// The override-redirect windows mapped on each X screen, read from the server's notifications.
class MapWatch : public QThread {
public:
    // One override-redirect map: `ms` counts from when the watch became ready, `screen` is the
    // index of the root in setup order, and `size` is empty when the geometry query failed.
    struct Map {
        qint64 ms;
        int screen;
        QSize size;
    };
    ~MapWatch() override { stop(); }
    // The run loop checks `m_stop` at least once a millisecond, so `wait()` returns soon after the
    // flag is set.
    void stop()
    {
        m_stop = true;
        wait();
    }
    std::vector<Map> maps()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_maps;
    }
    // Busy-waits until the thread has subscribed on every root, or failed; a program started
    // earlier could map windows nobody heard about.
    void startAndWait()
    {
        start();
        while (!m_ready && !m_failed)
            QThread::msleep(1);
    }
    bool failed() const { return m_failed; }

protected:
    void run() override
    {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            m_failed = true;
            xcb_disconnect(c);
            return;
        }
        std::vector<xcb_window_t> roots;
        // Selecting SubstructureNotify on each root makes MapNotify for the root's children arrive
        // with `event` set to that root, which later gives the screen.
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
            roots.push_back(it.data->root);
            const uint32_t mask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
            xcb_change_window_attributes(c, it.data->root, XCB_CW_EVENT_MASK, mask);
        }
        // Listening before the program starts.
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        QElapsedTimer clock;
        clock.start();
        // Ready only after the round trip, so the event masks are already in force on the server.
        m_ready = true;
        while (!m_stop) {
            xcb_generic_event_t* event = xcb_poll_for_event(c);
            if (!event) {
                if (xcb_connection_has_error(c))
                    break;
                QThread::msleep(1);
                continue;
            }
            // Masking with 0x7f drops the bit that marks an event sent by a client, so such events
            // are matched too.
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                const auto root = std::find(roots.begin(), roots.end(), map->event);
                if (map->override_redirect && root != roots.end()) {
                    const qint64 ms = clock.elapsed();
                    // A synchronous query; if the window is already gone the reply is null and
                    // QSize() is -1x-1, whose area 1 the test then skips.
                    xcb_get_geometry_reply_t* geometry =
                        xcb_get_geometry_reply(c, xcb_get_geometry(c, map->window), nullptr);
                    const QSize size = geometry ? QSize(geometry->width, geometry->height) : QSize();
                    free(geometry);
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_maps.push_back({ms, int(root - roots.begin()), size});
                }
            }
            free(event);
        }
        xcb_disconnect(c);
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_failed{false};
    std::mutex m_mutex;
    std::vector<MapWatch::Map> m_maps;
};

} // namespace

class E2eTwoScreens : public QObject {
    Q_OBJECT
private slots:
    void eachFlashShowsOnce();
};

void E2eTwoScreens::eachFlashShowsOnce()
{
    // The check below relies on Qt seeing exactly two screens.
    QCOMPARE(QGuiApplication::screens().size(), 2);
    ProgramUnderTest program;
    flashMagentaEveryTwoSeconds(program);
    // Started and made ready before the program, so the program's first windows are recorded.
    MapWatch watch;
    watch.startAndWait();
    QVERIFY(!watch.failed());
    program.start();
    QVERIFY(!findWindow(QStringLiteral("Glimmerline")).isEmpty());
    QTest::qWait(7000);
    watch.stop();
    QVERIFY(program.terminate());

    // A flash's windows come within a few milliseconds of each other; flashes are two seconds apart.
    // The one-pixel windows an overlay puts up as it is made are no flash.
    std::vector<std::vector<MapWatch::Map>> flashes;
    // Starting far in the past makes the first counted map always open a flash; maps at 2003, 2005
    // and 4004 ms form two flashes, since only the last gap exceeds 500 ms.
    qint64 last = -10000;
    for (const MapWatch::Map& map : watch.maps()) {
        qInfo("override-redirect window %dx%d mapped on X screen %d at %lld ms", map.size.width(),
              map.size.height(), map.screen, map.ms);
        if (map.size.width() * map.size.height() <= 1)
            continue;
        if (map.ms - last > 500)
            flashes.emplace_back();
        flashes.back().push_back(map);
        last = map.ms;
    }
    QVERIFY2(flashes.size() >= 2, qPrintable(QStringLiteral("%1 flashes seen").arg(flashes.size())));
    for (const auto& flash : flashes) {
        // Only X screen 0 is counted; each flash must put exactly one window there.
        int onScreen0 = 0;
        for (const MapWatch::Map& map : flash)
            onScreen0 += map.screen == 0;
        QVERIFY2(onScreen0 == 1, qPrintable(QStringLiteral("a flash at %1 ms mapped %2 windows on X screen 0")
                                                .arg(flash.front().ms)
                                                .arg(onScreen0)));
    }
}

QTEST_MAIN(E2eTwoScreens)
#include "e2e_two_screens.moc"
