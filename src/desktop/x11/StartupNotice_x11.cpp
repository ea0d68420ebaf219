/*
 * Carries X11 startup notification on Qt's own connection. announce sets the window's
 * _NET_STARTUP_ID to the launch's id. complete sends a remove message for that id to the first
 * screen's root window, split into client messages. Off xcb, or in a build without xcb, both do
 * nothing.
 */
#include "desktop/ActivationToken.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(GLIMMERLINE_HAVE_XCB)
#include <cstring>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// A round trip per call; only_if_exists is 0, so the server creates a missing atom, and a failed
// reply gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

// A value of the startup notification messages: quoted, with its quotes and backslashes escaped,
// when it holds a space or one of them.
QByteArray quoted(const QString& value)
{
    QByteArray v = value.toUtf8();
    if (!v.contains(' ') && !v.contains('"') && !v.contains('\\'))
        return v;
    // Backslashes are doubled before the quotes get theirs, else those new backslashes would be
    // doubled too: x"y becomes "x\"y".
    v.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + v + '"';
}

} // namespace

namespace StartupNotice {

void announce(QWidget* window, const QString& startupId)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const QByteArray id = startupId.toUtf8();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom(c, "_NET_STARTUP_ID"),
                        atom(c, "UTF8_STRING"), 8, uint32_t(id.size()), id.constData());
    xcb_flush(c);
}

void complete(QWidget* window, const QString& startupId)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    if (!screen)
        return;
    // The message in pieces of 20 bytes, its closing NUL included: the first piece under its own type.
    const QByteArray message = "remove: ID=" + quoted(startupId);
    const xcb_atom_t begin = atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(c, "_NET_STARTUP_INFO");
    // The length counts the closing NUL. For the id abc the message is 14 bytes, so 15 go out in
    // one piece under the BEGIN type. A 45-byte message goes in pieces at 0, 20 and 40, the last
    // of 6 bytes.
    const int length = int(message.size()) + 1;
    for (int sent = 0; sent < length; sent += 20) {
        // Zeroed, so a short last piece ends in NUL padding.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = xcb_window_t(window->winId());
        event.type = sent == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + sent, size_t(qMin(20, length - sent)));
        xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(c);
}

} // namespace StartupNotice

#else

namespace StartupNotice {
void announce(QWidget*, const QString&) {}
void complete(QWidget*, const QString&) {}
} // namespace StartupNotice

#endif
