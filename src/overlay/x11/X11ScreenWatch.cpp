/*
 * Watches one X screen over a connection and thread of its own. open() connects, finds the
 * screen's root, asks for the root's structure events and, where XFixes answers, for ownership
 * changes of the compositor selection, then starts run(). run() turns each ConfigureNotify of the
 * root into resized() and each XFixes selection notice into compositorChanged(), until a
 * ClientMessage on the private input-only window ends it. The destructor wakes and joins the
 * thread before disconnecting, since run() reads the connection until it returns.
 */
#if defined(GLIMMERLINE_HAVE_XCB) && defined(GLIMMERLINE_HAVE_XCB_XFIXES)
#include "overlay/x11/X11ScreenWatch.h"

#include "overlay/x11/EventThreadWake_x11.h"

#include <cstdlib>
#include <xcb/xfixes.h>

std::unique_ptr<X11ScreenWatch> X11ScreenWatch::open(int screen, xcb_atom_t compositorSelection,
                                                     Handlers handlers)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // Even a failed connection is an object that xcb_disconnect must free.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    std::unique_ptr<X11ScreenWatch> watch(new X11ScreenWatch(c, it.data->root, std::move(handlers)));
    const uint32_t structure[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_change_window_attributes(c, watch->m_root, XCB_CW_EVENT_MASK, structure);
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
    // XFixes wants its version query before any other of its requests; only a reply's presence is
    // used here.
    xcb_xfixes_query_version_reply_t* version =
        ext && ext->present && compositorSelection != XCB_ATOM_NONE
            ? xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 1, 0), nullptr)
            : nullptr;
    if (version) {
        // The extension's events are numbered from its first event code onwards.
        watch->m_selectionEvent = uint8_t(ext->first_event + XCB_XFIXES_SELECTION_NOTIFY);
        // The notices are asked for on the wake window, which this connection owns, so they are
        // delivered to this connection.
        xcb_xfixes_select_selection_input(c, watch->m_wake, compositorSelection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    }
    free(version);
    // Selected before anything can change.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // Started last, so run() finds every field already set.
    watch->m_thread = std::thread([w = watch.get()] { w->run(); });
    return watch;
}

X11ScreenWatch::X11ScreenWatch(xcb_connection_t* c, xcb_window_t root, Handlers handlers)
    : m_c(c), m_root(root), m_handlers(std::move(handlers))
{
    m_wake = xcb_generate_id(c);
    xcb_create_window(c, 0, m_wake, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
}

X11ScreenWatch::~X11ScreenWatch()
{
    if (m_thread.joinable()) {
        // run() leaves only on a ClientMessage to m_wake or a broken connection, so it is woken
        // before the join.
        wakeEventThread(m_c, m_wake);
        m_thread.join();
    }
    xcb_disconnect(m_c);
}

void X11ScreenWatch::run()
{
    while (xcb_generic_event_t* event = xcb_wait_for_event(m_c)) {
        // Clearing the top bit lets an event sent by another client match its plain type.
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_CLIENT_MESSAGE &&
            reinterpret_cast<const xcb_client_message_event_t*>(event)->window == m_wake) {
            free(event);
            return; // the end
        }
        if (type == XCB_CONFIGURE_NOTIFY) {
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            // Any ConfigureNotify of the root reports, so the same size can come more than once.
            if (configure->window == m_root && m_handlers.resized)
                m_handlers.resized(QSize(configure->width, configure->height));
        } else if (m_selectionEvent && type == m_selectionEvent) {
            const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
            // A new owner gives true; the owner's window being destroyed or its client closing
            // leaves no owner, so false.
            if (m_handlers.compositorChanged)
                m_handlers.compositorChanged(notify->owner != XCB_NONE);
        }
        free(event);
    }
}
#endif
