/*
 * Tracks whether the screen is locked by merging four sources into one bit mask: the freedesktop
 * and GNOME screen savers on the session bus, logind's LockedHint on the system bus, and the
 * display server's saver. Each source is read once by an asynchronous call and then followed by
 * its signals. setActive sets or clears that source's bit and emits lockedChanged only when "any
 * bit set" flips. A per-source counter in m_signals rises at every signal or owner change, and an
 * answer asked for before the rise is dropped, so a late reply cannot undo a newer state.
 */
#include "desktop/ScreenLock.h"

#include "desktop/ScreenSaverWatch.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace {

struct ScreenSaverService {
    QString service;
    // Paths are tried in order; the next is asked only after an error that is not ServiceUnknown.
    QStringList paths; // the first that answers GetActive is asked
    QString interface;
};

const ScreenSaverService& screenSaverService(bool gnome)
{
    // KDE answers on both paths, XFCE's and MATE's savers on the first, older lockers on the second.
    static const ScreenSaverService freedesktop{
        QStringLiteral("org.freedesktop.ScreenSaver"),
        {QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")},
        QStringLiteral("org.freedesktop.ScreenSaver")};
    static const ScreenSaverService gnomeShell{QStringLiteral("org.gnome.ScreenSaver"),
                                               {QStringLiteral("/org/gnome/ScreenSaver")},
                                               QStringLiteral("org.gnome.ScreenSaver")};
    // Both are statics, so the reference stays valid for the reply lambda in askScreenSaver, which
    // captures it.
    return gnome ? gnomeShell : freedesktop;
}

const QString kLoginService = QStringLiteral("org.freedesktop.login1");
const QString kLoginSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kLockedHint = QStringLiteral("LockedHint");

// Sends `call` and hands its answer to `done`; never starts a service that is not running (asking a
// session bus for a saver must not start one).
void ask(const QDBusConnection& bus, QDBusMessage call, QObject* owner,
         std::function<void(const QDBusMessage&)> done)
{
    // Without this, calling a saver that is not running could make the bus start one.
    call.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), owner);
    // The watcher belongs to `owner` and is connected in its context, so no callback runs once
    // `owner` is destroyed.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->reply());
    });
}

bool firstBool(const QDBusMessage& reply, bool* value)
{
    // Error and empty replies return false and leave *value untouched.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    QVariant v = reply.arguments().constFirst();
    // Properties.Get wraps its value in a variant while GetActive answers a bare bool; both are
    // unwrapped, but any other type, such as an integer 1, is refused rather than converted.
    if (v.canConvert<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    if (v.metaType().id() != QMetaType::Bool)
        return false;
    *value = v.toBool();
    return true;
}

} // namespace

ScreenLock::ScreenLock(QObject* parent) : QObject(parent) {}

ScreenLock::~ScreenLock() = default;

void ScreenLock::watchScreenSavers(const QDBusConnection& bus)
{
    // A disconnected bus is not stored, so these sources never set their bits.
    if (!bus.isConnected())
        return;
    m_sessionBus = bus;
    for (Source source : {FreedesktopSaver, GnomeSaver}) {
        const ScreenSaverService& saver = screenSaverService(source == GnomeSaver);
        for (const QString& path : saver.paths)
            m_sessionBus.connect(saver.service, path, saver.interface, QStringLiteral("ActiveChanged"), this,
                                 SLOT(onActiveChanged(QDBusMessage)));
        watchOwner(source, saver.service);
        askScreenSaver(source);
    }
}

void ScreenLock::watchLogin(const QDBusConnection& bus, const QString& sessionId)
{
    if (!bus.isConnected())
        return;
    m_systemBus = bus;
    // The owner watch is set before the first question, so a logind that starts later is still
    // asked.
    watchOwner(Login, kLoginService);
    if (!sessionId.isEmpty()) {
        followLoginSession(loginSessionPath(sessionId));
        return;
    }
    // "auto" names the caller's session, but its signals come from the session's own path.
    QDBusMessage get =
        QDBusMessage::createMethodCall(kLoginService, QStringLiteral("/org/freedesktop/login1/session/auto"),
                                       kProperties, QStringLiteral("Get"));
    get << kLoginSession << QStringLiteral("Id");
    ask(m_systemBus, get, this, [this](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        // Get answers the Id inside a variant; an empty id leaves the session unfollowed.
        const QString id = reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
        if (!id.isEmpty())
            followLoginSession(loginSessionPath(id));
    });
}

void ScreenLock::watchDisplayServer()
{
    // start() may give null, and then the DisplayServer bit is never set.
    m_displayServer = ScreenSaverWatch::start([this](bool on) { setActive(DisplayServer, on); });
}

QString ScreenLock::loginSessionPath(const QString& sessionId)
{
    QString path = QStringLiteral("/org/freedesktop/login1/session/");
    const QByteArray id = sessionId.toUtf8();
    if (id.isEmpty())
        return path + QLatin1Char('_');
    for (qsizetype i = 0; i < id.size(); ++i) {
        const char c = id[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // Letters are kept, and digits are kept except in first place; anything else becomes "_"
        // and two hex digits, e.g. "1" gives "_31" and "a-b" gives "a_2db".
        if (letter || (i > 0 && c >= '0' && c <= '9'))
            path += QLatin1Char(c);
        else
            path += QLatin1Char('_') + QString::number(uchar(c), 16).rightJustified(2, QLatin1Char('0'));
    }
    return path;
}

void ScreenLock::setActive(Source source, bool active)
{
    const bool was = isLocked();
    // The bit is the source's number, e.g. Login (2) is 4; with GnomeSaver (2) and Login both set
    // the mask is 6, and the screen stays locked until both clear.
    if (active)
        m_active |= 1u << source;
    else
        m_active &= ~(1u << source);
    if (isLocked() != was)
        emit lockedChanged(isLocked());
}

void ScreenLock::watchOwner(Source source, const QString& service)
{
    QDBusConnection& bus = source == Login ? m_systemBus : m_sessionBus;
    auto* watcher = new QDBusServiceWatcher(service, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this, source](const QString&, const QString&, const QString& owner) {
                // A locker gone takes its lock with it; one that comes asks to be read anew.
                ++m_signals[source];
                // The counter rise just before this drops any answer still on its way from the
                // owner that left.
                setActive(source, false);
                if (owner.isEmpty())
                    return;
                if (source == Login)
                    askLockedHint();
                else
                    askScreenSaver(source);
            });
}

void ScreenLock::askScreenSaver(Source source, int path)
{
    const ScreenSaverService& saver = screenSaverService(source == GnomeSaver);
    // The counter's value now, compared in the reply to detect a signal that came first.
    const unsigned seen = m_signals[source];
    ask(m_sessionBus,
        QDBusMessage::createMethodCall(saver.service, saver.paths[path], saver.interface,
                                       QStringLiteral("GetActive")),
        this, [this, source, path, seen, &saver](const QDBusMessage& reply) {
            if (m_signals[source] != seen)
                return;
            bool active = false;
            // A non-bool reply changes nothing; an error other than ServiceUnknown moves to the
            // next path, e.g. an unknown method on /org/freedesktop/ScreenSaver leads to asking
            // /ScreenSaver.
            if (firstBool(reply, &active))
                setActive(source, active);
            else if (reply.type() == QDBusMessage::ErrorMessage && path + 1 < saver.paths.size() &&
                     reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"))
                askScreenSaver(source, path + 1);
        });
}

void ScreenLock::onActiveChanged(const QDBusMessage& signal)
{
    // The source is told by interface; any interface but GNOME's counts as freedesktop.
    const Source source =
        signal.interface() == screenSaverService(true).interface ? GnomeSaver : FreedesktopSaver;
    if (signal.arguments().isEmpty())
        return;
    ++m_signals[source];
    setActive(source, signal.arguments().constFirst().toBool());
}

void ScreenLock::followLoginSession(const QString& path)
{
    // Kept so that a logind that restarts can be asked again through askLockedHint.
    m_loginPath = path;
    m_systemBus.connect(kLoginService, path, kProperties, QStringLiteral("PropertiesChanged"), this,
                        SLOT(onLoginPropertiesChanged(QDBusMessage)));
    askLockedHint();
}

void ScreenLock::askLockedHint()
{
    // Nothing is asked until a session path is known, e.g. while the "auto" Id lookup is still
    // pending or after it failed.
    if (m_loginPath.isEmpty())
        return;
    QDBusMessage get =
        QDBusMessage::createMethodCall(kLoginService, m_loginPath, kProperties, QStringLiteral("Get"));
    get << kLoginSession << kLockedHint;
    const unsigned seen = m_signals[Login];
    ask(m_systemBus, get, this, [this, seen](const QDBusMessage& reply) {
        bool locked = false;
        if (m_signals[Login] == seen && firstBool(reply, &locked))
            setActive(Login, locked);
    });
}

void ScreenLock::onLoginPropertiesChanged(const QDBusMessage& signal)
{
    const QList<QVariant> args = signal.arguments();
    // PropertiesChanged carries the interface, a map of new values and a list of invalidated
    // names.
    if (args.size() < 3 || args[0].toString() != kLoginSession)
        return;
    const QVariantMap changed = qdbus_cast<QVariantMap>(args[1]);
    // A value that comes with the signal is used directly; a name only listed as invalidated is
    // asked for anew.
    if (changed.contains(kLockedHint)) {
        ++m_signals[Login];
        setActive(Login, changed.value(kLockedHint).toBool());
    } else if (qdbus_cast<QStringList>(args[2]).contains(kLockedHint)) {
        askLockedHint();
    }
}
