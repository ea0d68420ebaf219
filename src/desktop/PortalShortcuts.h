#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QDBusMessage;

// Global shortcuts offered through the desktop portal's GlobalShortcuts interface: in a Wayland
// session the way a program gets a key while another program has the focus. Everything is
// asynchronous, and a missing portal, an error or a refusal only leaves the shortcuts unbound.
class PortalShortcuts : public QObject {
    Q_OBJECT
public:
    struct Shortcut {
        QString id;
        QString description;
        // The portal's trigger syntax: modifiers CTRL, ALT, SHIFT, NUM, LOGO and a key name, joined by "+".
        QString preferredTrigger;
    };
    enum class State { Idle, Unavailable, CreatingSession, Binding, Bound, Failed };
    Q_ENUM(State)

    PortalShortcuts(const QDBusConnection& bus, const QList<Shortcut>& shortcuts, QObject* parent = nullptr);
    // Closes the portal's session.
    ~PortalShortcuts() override;

    // Reads the interface's version, creates a session and binds the shortcuts.
    void start();
    State state() const { return m_state; }
    QString sessionHandle() const { return m_session; }

signals:
    // A bound shortcut was pressed.
    void activated(const QString& id);
    void stateChanged(PortalShortcuts::State state);

private slots:
    void onResponse(const QDBusMessage& signal);
    void onActivated(const QDBusMessage& signal);

private:
    void call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> done);
    void setState(State state);
    void fail();
    QString newToken();
    QString requestPath(const QString& token) const;
    void listenForResponse(const QString& requestPath);
    void stopListening();
    // Enters `state` and sends a request named by `token`, listening first where its answer will come.
    void sendRequest(State state, const QString& token, const QDBusMessage& message);
    void requestSent(const QDBusMessage& reply);
    void createSession();
    void bindShortcuts();
    void closeSession();

    QDBusConnection m_bus;
    QList<Shortcut> m_shortcuts;
    State m_state = State::Idle;
    QString m_requestPath; // the request whose Response is awaited
    QString m_session;
    bool m_listeningForActivation = false;
    int m_tokens = 0;
};
