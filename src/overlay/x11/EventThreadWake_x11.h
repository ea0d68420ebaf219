#pragma once

#include <xcb/xcb.h>

// Ends another thread's xcb_wait_for_event() on `c`: an event sent to `window`, a window of the
// connection's own.
inline void wakeEventThread(xcb_connection_t* c, xcb_window_t window)
{
    xcb_client_message_event_t wake = {};
    wake.response_type = XCB_CLIENT_MESSAGE;
    wake.format = 32;
    wake.window = window;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&wake));
    xcb_flush(c);
}
