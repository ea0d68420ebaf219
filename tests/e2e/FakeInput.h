#pragma once

#include <QPoint>
#include <cstdint>
#include <cstdlib>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

// Pointer moves, clicks and key presses sent to an X server through XTEST, one request each on a
// connection of its own: an event goes out within a millisecond of the call, where starting xdotool
// takes several, as long as some flashes stay up. Each object is used by one thread.
class FakeInput {
public:
    explicit FakeInput(const char* display = nullptr)
    {
        int screen = 0;
        m_c = xcb_connect(display, &screen);
        if (xcb_connection_has_error(m_c))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < screen; ++i)
            xcb_screen_next(&it);
        m_root = it.data->root;
        const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(m_c, &xtestExtension());
        if (!xtest || !xtest->present)
            return;
        // The key: the first keycode that types "a".
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - first + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            m_c, xcb_get_keyboard_mapping(m_c, xcb_keycode_t(first), uint8_t(count)), nullptr);
        if (!mapping)
            return;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
        for (int i = 0; i < count * mapping->keysyms_per_keycode && !m_key; ++i)
            if (syms[i] == 0x61) // XK_a
                m_key = uint8_t(first + i / mapping->keysyms_per_keycode);
        free(mapping);
    }
    ~FakeInput() { xcb_disconnect(m_c); }
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    bool ok() const { return m_key != 0; }

    void moveTo(QPoint at) { send(6, 0, at); } // MotionNotify, absolute
    void click(int button = 1)
    {
        send(4, uint8_t(button)); // ButtonPress
        send(5, uint8_t(button));
    }
    void keyDown() { send(2, m_key); } // KeyPress
    void keyUp() { send(3, m_key); }
    void key()
    {
        keyDown();
        keyUp();
    }
    // Returns once the server has handled everything sent before.
    void sync() { free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

private:
    static xcb_extension_t& xtestExtension()
    {
        static xcb_extension_t id = {"XTEST", 0};
        return id;
    }
    void send(uint8_t type, uint8_t detail, QPoint at = {})
    {
        // FakeInput (XTEST minor 2): 36 bytes; the library fills in the opcodes and the length.
        struct {
            uint8_t major, minor;
            uint16_t length;
            uint8_t type, detail;
            uint16_t pad0;
            uint32_t time, root;
            uint8_t pad1[8];
            int16_t x, y;
            uint8_t pad2[7];
            uint8_t device;
        } request = {0, 0, 0, type, detail, 0, 0, m_root, {}, int16_t(at.x()), int16_t(at.y()), {}, 0};
        static_assert(sizeof request == 36);
        static const xcb_protocol_request_t kind = {1, &xtestExtension(), 2, 1};
        iovec parts[3] = {{}, {}, {&request, sizeof request}}; // two in front for the library
        xcb_send_request(m_c, 0, parts + 2, &kind);
        xcb_flush(m_c);
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    uint8_t m_key = 0;
};
