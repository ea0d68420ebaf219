/*
 * Drives the portal's GlobalShortcuts interface as one chain of asynchronous D-Bus calls: start()
 * reads the interface version, then createSession() and bindShortcuts() each go through
 * sendRequest(), and onResponse() moves the state from CreatingSession to Binding to Bound. The
 * portal answers a request with a Response signal on a request object, so the object listens on
 * the predicted path before sending and follows another path if the reply names one. Activated
 * signals for the session are matched against the configured ids and passed on. Any failure stops
 * listening, closes the session and ends in Failed.
 */
#include "desktop/PortalShortcuts.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QRandomGenerator>
#include <utility>

// One element of BindShortcuts' a(sa{sv}).
struct PortalShortcutEntry {
    QString id;
    QVariantMap properties;
};
Q_DECLARE_METATYPE(PortalShortcutEntry)

static QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcutEntry& entry)
{
    // The structure brackets make each entry one (sa{sv}) element of the array.
    out.beginStructure();
    out << entry.id << entry.properties;
    out.endStructure();
    return out;
}

static const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcutEntry& entry)
{
    in.beginStructure();
    in >> entry.id >> entry.properties;
    in.endStructure();
    return in;
}

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");
const QString kResponse = QStringLiteral("Response");
const QString kActivated = QStringLiteral("Activated");
} // namespace

PortalShortcuts::PortalShortcuts(const QDBusConnection& bus, const QList<Shortcut>& shortcuts,
                                 QObject* parent)
    : QObject(parent), m_bus(bus), m_shortcuts(shortcuts)
{
    // Both the entry and its list are registered so that QVariant::fromValue(entries) in
    // bindShortcuts() marshals as a(sa{sv}).
    qDBusRegisterMetaType<PortalShortcutEntry>();
    qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
}

PortalShortcuts::~PortalShortcuts()
{
    // Stop listening first so that a late Response no longer reaches this object, then close the
    // session.
    stopListening();
    closeSession();
}

void PortalShortcuts::start()
{
    // Runs once, from Idle only; after Unavailable, Failed or Bound a later call does nothing.
    if (m_state != State::Idle)
        return;
    if (!m_bus.isConnected()) {
        setState(State::Unavailable);
        return;
    }
    // The Properties Get call answers with the version wrapped in a variant, unwrapped below.
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kInterface << QStringLiteral("version");
    call(get, [this](const QDBusMessage& reply) {
        // No portal, or one without the interface: an error, or no version to read.
        const uint version = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                                 ? reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt()
                                 : 0;
        if (version == 0)
            setState(State::Unavailable);
        else
            createSession();
    });
}

void PortalShortcuts::call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> done)
{
    // The watcher is parented to this object, so it goes with it if no reply ever comes.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        // deleteLater keeps the watcher alive until control returns to the event loop, so reply()
        // can still be read.
        watcher->deleteLater();
        done(watcher->reply());
    });
}

void PortalShortcuts::setState(State state)
{
    // Setting the same state again emits nothing.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void PortalShortcuts::fail()
{
    stopListening();
    closeSession();
    setState(State::Failed);
}

QString PortalShortcuts::newToken()
{
    // A valid path element, unique in this process and not guessable from outside.
    return QStringLiteral("shortcuts%1_%2").arg(++m_tokens).arg(QRandomGenerator::global()->generate());
}

// The portal names a request's object after the caller's unique name and the caller's token, so the
// caller can listen before it asks and miss no answer, however fast.
QString PortalShortcuts::requestPath(const QString& token) const
{
    // A unique name ":1.42" becomes "1_42", giving "/org/freedesktop/portal/desktop/request/1_42/"
    // followed by the token.
    const QString sender = m_bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void PortalShortcuts::listenForResponse(const QString& requestPath)
{
    m_requestPath = requestPath;
    m_bus.connect(kService, requestPath, kRequest, kResponse, this, SLOT(onResponse(QDBusMessage)));
}

void PortalShortcuts::stopListening()
{
    // An empty path means no Response is being awaited, so there is nothing to disconnect.
    if (m_requestPath.isEmpty())
        return;
    m_bus.disconnect(kService, m_requestPath, kRequest, kResponse, this, SLOT(onResponse(QDBusMessage)));
    m_requestPath.clear();
}

void PortalShortcuts::requestSent(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage) {
        fail();
        return;
    }
    // A portal older than the named requests answers with a path of its own.
    const QString path = reply.arguments().value(0).value<QDBusObjectPath>().path();
    // A reply naming the predicted path, or no path, keeps the listener already in place.
    if (!path.isEmpty() && path != m_requestPath) {
        stopListening();
        listenForResponse(path);
    }
}

void PortalShortcuts::sendRequest(State state, const QString& token, const QDBusMessage& message)
{
    // The state is set before the call, so the callback below can tell whether the chain has moved
    // on.
    setState(state);
    const QString expected = requestPath(token);
    listenForResponse(expected);
    call(message, [this, state, expected](const QDBusMessage& reply) {
        // A reply that arrives after fail() or after a later step has changed the state or the
        // awaited path is dropped.
        if (m_state == state && m_requestPath == expected)
            requestSent(reply);
    });
}

void PortalShortcuts::createSession()
{
    const QString token = newToken();
    QDBusMessage create =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CreateSession"));
    // handle_token names the request object and session_handle_token the session object, so two
    // tokens are drawn.
    create << QVariantMap{{QStringLiteral("handle_token"), token},
                          {QStringLiteral("session_handle_token"), newToken()}};
    sendRequest(State::CreatingSession, token, create);
}

void PortalShortcuts::bindShortcuts()
{
    const QString token = newToken();
    QList<PortalShortcutEntry> entries;
    for (const Shortcut& shortcut : std::as_const(m_shortcuts)) {
        // The description is always sent; preferred_trigger only when the shortcut has one.
        PortalShortcutEntry entry{shortcut.id, {{QStringLiteral("description"), shortcut.description}}};
        if (!shortcut.preferredTrigger.isEmpty())
            entry.properties.insert(QStringLiteral("preferred_trigger"), shortcut.preferredTrigger);
        entries << entry;
    }
    QDBusMessage bind =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("BindShortcuts"));
    // Arguments: the session handle, the shortcut list, an empty parent window identifier and the
    // options holding handle_token.
    bind << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(entries) << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token}};
    sendRequest(State::Binding, token, bind);
}

void PortalShortcuts::onResponse(const QDBusMessage& signal)
{
    // A Response for any request other than the awaited one is ignored.
    if (signal.path() != m_requestPath)
        return;
    // Each request is answered once, so the listener is removed before the answer is handled.
    stopListening();
    const QVariantList args = signal.arguments();
    // 0 is success; 1 the user cancelled; 2 anything else.
    if (args.size() < 2 || args.at(0).toUInt() != 0) {
        fail();
        return;
    }
    // The results arrive as a D-Bus argument, so qdbus_cast turns them into a map.
    const QVariantMap results = qdbus_cast<QVariantMap>(args.at(1));
    if (m_state == State::CreatingSession) {
        // Documented as an object path, sent as a string by the portals in use.
        const QVariant handle = results.value(QStringLiteral("session_handle"));
        // Either form of the handle is accepted.
        m_session = handle.metaType() == QMetaType::fromType<QDBusObjectPath>()
                        ? handle.value<QDBusObjectPath>().path()
                        : handle.toString();
        if (m_session.isEmpty()) {
            fail();
            return;
        }
        // Activated is subscribed before binding so that no press is missed; the result tells
        // closeSession() whether to disconnect.
        m_listeningForActivation =
            m_bus.connect(kService, kPath, kInterface, kActivated, this, SLOT(onActivated(QDBusMessage)));
        bindShortcuts();
    } else if (m_state == State::Binding) {
        // A Response in any other state changes nothing.
        setState(State::Bound);
    }
}

void PortalShortcuts::onActivated(const QDBusMessage& signal)
{
    const QVariantList args = signal.arguments();
    // Activated carries the session handle first and the shortcut id second; presses for other
    // sessions are ignored.
    if (m_session.isEmpty() || args.size() < 2 || args.at(0).value<QDBusObjectPath>().path() != m_session)
        return;
    const QString id = args.at(1).toString();
    // Only ids this object bound are emitted.
    for (const Shortcut& shortcut : std::as_const(m_shortcuts)) {
        if (shortcut.id == id) {
            emit activated(id);
            return;
        }
    }
}

void PortalShortcuts::closeSession()
{
    if (m_listeningForActivation) {
        m_bus.disconnect(kService, kPath, kInterface, kActivated, this, SLOT(onActivated(QDBusMessage)));
        m_listeningForActivation = false;
    }
    if (m_session.isEmpty())
        return;
    // Close is sent without waiting for a reply, as this also runs from the destructor.
    m_bus.send(QDBusMessage::createMethodCall(kService, m_session, kSession, QStringLiteral("Close")));
    m_session.clear();
}
