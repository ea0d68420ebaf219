#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <memory>

class QDBusMessage;
class QDBusServiceWatcher;
class ScreenSaverWatch;

// Whether the screen is locked or blanked, from every place that says so: the screen savers on the
// session bus (org.freedesktop.ScreenSaver of KDE, XFCE, MATE, Cinnamon and light-locker;
// org.gnome.ScreenSaver of GNOME), logind's LockedHint of our login session, and the display server's
// own saver. Locked while any of them says so. A bus or service that is not there says nothing.
class ScreenLock : public QObject {
    Q_OBJECT
public:
    explicit ScreenLock(QObject* parent = nullptr);
    ~ScreenLock() override;

    // The screen savers on `bus`, from their state now on.
    void watchScreenSavers(const QDBusConnection& bus);
    // LockedHint of the login session `sessionId` on `bus` (the system bus), or of logind's "auto"
    // session (the caller's own) where it is empty.
    void watchLogin(const QDBusConnection& bus, const QString& sessionId);
    // The display server's saver, where it has one.
    void watchDisplayServer();

    bool isLocked() const { return m_active != 0; }

    // A login session's object path: logind escapes every character but letters and non-leading digits.
    static QString loginSessionPath(const QString& sessionId);

signals:
    void lockedChanged(bool locked);

private slots:
    void onActiveChanged(const QDBusMessage& signal);
    void onLoginPropertiesChanged(const QDBusMessage& signal);

private:
    enum Source { FreedesktopSaver, GnomeSaver, Login, DisplayServer };

    void setActive(Source source, bool active);
    // Asks a service for its state now; an answer overtaken by a signal is dropped.
    void askScreenSaver(Source source, int path = 0);
    void followLoginSession(const QString& path);
    void askLockedHint();
    void watchOwner(Source source, const QString& service);

    QDBusConnection m_sessionBus{QString()};
    QDBusConnection m_systemBus{QString()};
    QString m_loginPath;
    unsigned m_active = 0; // one bit per source
    unsigned m_signals[4] = {};
    std::unique_ptr<ScreenSaverWatch> m_displayServer;
};
