/*
 * Reports through `changed` whether the X screen saver is on: once at start with the current
 * state, then at each change. start gives null when the platform is not xcb, when Qt has no
 * connection, or when the server lacks MIT-SCREEN-SAVER. Otherwise the watch it returns selects
 * notify events on each root window and reads them from Qt's native event stream. It removes its
 * filter when destroyed.
 */
#include "desktop/ScreenSaverWatch.h"

#if defined(GLIMMERLINE_HAVE_XCB) && defined(GLIMMERLINE_HAVE_XCB_SCREENSAVER)
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace {

// MIT-SCREEN-SAVER's notify events on Qt's own connection, taken from its event stream: no thread and
// no connection of our own for an event that comes twice an hour at most.
class X11ScreenSaverWatch : public ScreenSaverWatch, public QAbstractNativeEventFilter {
public:
    // Extension events are numbered from the first_event the server assigned: with 92 there,
    // notify events arrive as 92 + XCB_SCREENSAVER_NOTIFY.
    X11ScreenSaverWatch(xcb_connection_t* c, uint8_t firstEvent, std::function<void(bool)> changed)
        : m_notify(uint8_t(firstEvent + XCB_SCREENSAVER_NOTIFY)), m_changed(std::move(changed))
    {
        bool on = false;
        for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem;
             xcb_screen_next(&it)) {
            xcb_screensaver_select_input(c, it.data->root, XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
            // A screen whose query fails counts as off; one screen that is on is enough for on.
            if (xcb_screensaver_query_info_reply_t* info = xcb_screensaver_query_info_reply(
                    c, xcb_screensaver_query_info(c, it.data->root), nullptr)) {
                on = on || info->state == XCB_SCREENSAVER_STATE_ON;
                free(info);
            }
        }
        xcb_flush(c);
        qApp->installNativeEventFilter(this);
        m_on = on;
        m_changed(on);
    }

    ~X11ScreenSaverWatch() override
    {
        // The application may already be gone when the watch outlives it.
        if (qApp)
            qApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The high bit marks an event sent by another client; with it masked off, those events
        // count too.
        if ((event->response_type & 0x7F) != m_notify)
            return false;
        // Cycle is the saver changing its picture: still on.
        const uint8_t state = reinterpret_cast<const xcb_screensaver_notify_event_t*>(event)->state;
        const bool on = state == XCB_SCREENSAVER_STATE_ON || state == XCB_SCREENSAVER_STATE_CYCLE;
        if (on != m_on) {
            m_on = on;
            m_changed(on);
        }
        return false; // Qt has no use for it, but another filter may
    }

private:
    uint8_t m_notify;
    std::function<void(bool)> m_changed;
    // The state last reported, so that repeated events of one state call `changed` only once.
    bool m_on = false;
};

} // namespace

std::unique_ptr<ScreenSaverWatch> ScreenSaverWatch::start(std::function<void(bool)> changed)
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return nullptr;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (!extension || !extension->present)
        return nullptr;
    return std::make_unique<X11ScreenSaverWatch>(c, extension->first_event, std::move(changed));
}

#else

std::unique_ptr<ScreenSaverWatch> ScreenSaverWatch::start(std::function<void(bool)>)
{
    return nullptr;
}

#endif
