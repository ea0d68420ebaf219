#include "desktop/NativeKeys.h"

#include <QGuiApplication>

#if defined(GLIMMERLINE_HAVE_XCB) && defined(GLIMMERLINE_HAVE_XCB_XKB)
#include <atomic>
#include <memory>
#include <sys/socket.h>
#include <thread>
#include <xcb/xcb.h>
// The header names a field `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace {

std::function<void()>& changed()
{
    static std::function<void()> f; // used on the GUI thread only
    return f;
}

void notify()
{
    if (changed())
        changed()();
}

// Keeps the modifier state from the keyboard extension's state events on a connection and thread of
// its own: asking the server at every poll costs it and us a round trip twenty times a second.
class KeyWatcher {
public:
    static KeyWatcher* open()
    {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (!c || xcb_connection_has_error(c)) {
            if (c)
                xcb_disconnect(c);
            return nullptr;
        }
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xkb_id);
        xcb_xkb_use_extension_reply_t* use =
            extension && extension->present
                ? xcb_xkb_use_extension_reply(
                      c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr)
                : nullptr;
        const bool supported = use && use->supported;
        free(use);
        if (!supported) {
            xcb_disconnect(c);
            return nullptr;
        }
        return new KeyWatcher(c, extension->first_event);
    }

    ~KeyWatcher()
    {
        // Wakes the thread out of its wait for the next event.
        shutdown(xcb_get_file_descriptor(m_c), SHUT_RDWR);
        m_thread.join();
        xcb_disconnect(m_c);
    }

    bool alive() const { return m_alive; }
    uint8_t mods() const { return m_mods; }

private:
    KeyWatcher(xcb_connection_t* c, uint8_t firstEvent) : m_c(c), m_firstEvent(firstEvent)
    {
        xcb_xkb_select_events_details_t details{};
        details.affectState = XCB_XKB_STATE_PART_MODIFIER_STATE;
        details.stateDetails = XCB_XKB_STATE_PART_MODIFIER_STATE;
        xcb_xkb_select_events_aux(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0, 0, 0, 0,
                                  &details);
        // The state as it is now; the events keep it from here on.
        if (xcb_xkb_get_state_reply_t* state =
                xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr)) {
            m_mods = state->mods;
            free(state);
        }
        m_thread = std::thread([this] { run(); });
    }

    void run()
    {
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_c)) {
            if ((event->response_type & 0x7F) == m_firstEvent) {
                const auto* any = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
                if (any->xkbType == XCB_XKB_STATE_NOTIFY && any->mods != m_mods) {
                    m_mods = any->mods;
                    QMetaObject::invokeMethod(
                        qApp, [] { notify(); }, Qt::QueuedConnection);
                }
            }
            free(event);
        }
        m_alive = false;
    }

    xcb_connection_t* m_c;
    uint8_t m_firstEvent;
    std::atomic<uint8_t> m_mods{0};
    std::atomic<bool> m_alive{true};
    std::thread m_thread;
};

KeyWatcher* watcher()
{
    static std::unique_ptr<KeyWatcher> keys;
    static bool tried = false;
    if (!tried && qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
        tried = true;
        keys.reset(KeyWatcher::open());
        QObject::connect(qGuiApp, &QObject::destroyed, [] { keys.reset(); });
    }
    return keys && keys->alive() ? keys.get() : nullptr;
}

} // namespace

bool NativeKeys::modifiers(Qt::KeyboardModifiers& state)
{
    KeyWatcher* keys = watcher();
    if (!keys)
        return false;
    // The core modifier bits as the usual keymaps place them: Alt on Mod1, Super on Mod4.
    const uint8_t mods = keys->mods();
    state = {};
    state.setFlag(Qt::ShiftModifier, mods & XCB_MOD_MASK_SHIFT);
    state.setFlag(Qt::ControlModifier, mods & XCB_MOD_MASK_CONTROL);
    state.setFlag(Qt::AltModifier, mods & XCB_MOD_MASK_1);
    state.setFlag(Qt::MetaModifier, mods & XCB_MOD_MASK_4);
    return true;
}

bool NativeKeys::watch(std::function<void()> f)
{
    if (!watcher())
        return false;
    changed() = std::move(f);
    return true;
}

#else

bool NativeKeys::modifiers(Qt::KeyboardModifiers&)
{
    return false;
}

bool NativeKeys::watch(std::function<void()>)
{
    return false;
}

#endif
