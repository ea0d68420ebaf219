#pragma once

#include <QSize>
#include <functional>
#include <memory>
#include <thread>
#include <xcb/xcb.h>

// Tells of the changes of the screen that the overlays are shown on: its size (RandR resizes the root
// window) and whether a compositor owns the screen's _NET_WM_CM_S<n> selection, as they happen. Listens
// on a connection and a thread of its own; the handlers run on that thread.
class X11ScreenWatch {
public:
    struct Handlers {
        std::function<void(QSize)> resized;
        // With false the compositor has gone: what it showed transparent, the server now paints as it is.
        std::function<void(bool)> compositorChanged;
    };

    // Null when the server cannot be reached. The compositor is watched only where the server has
    // XFixes and `compositorSelection` is given.
    static std::unique_ptr<X11ScreenWatch> open(int screen, xcb_atom_t compositorSelection,
                                                Handlers handlers);
    ~X11ScreenWatch();
    X11ScreenWatch(const X11ScreenWatch&) = delete;
    X11ScreenWatch& operator=(const X11ScreenWatch&) = delete;

private:
    X11ScreenWatch(xcb_connection_t* c, xcb_window_t root, Handlers handlers);
    void run();

    xcb_connection_t* m_c;
    xcb_window_t m_root;
    xcb_window_t m_wake = 0;
    uint8_t m_selectionEvent = 0; // XFixes' SelectionNotify, 0 when the compositor is not watched
    Handlers m_handlers;
    std::thread m_thread;
};
