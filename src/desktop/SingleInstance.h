#pragma once

#include "desktop/ActivationToken.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QFileSystemWatcher;
class QLocalServer;
class QLocalSocket;
class QLockFile;
class QTimer;

// One running program per user session. The first process to claim the id serves it; a later one
// hands its command over and ends. The serving process holds a lock in the runtime folder and
// listens on a local socket beside it, which carries one command per line; on the session bus it
// also owns the id as a well-known name with the commands of org.freedesktop.Application. A sender
// tries the bus first and the socket when the bus does not reach a serving process, so a bus that
// dies or restarts while the program runs neither hides it nor lets a second one start. Each command
// carries the launch's activation token, which the serving process needs to bring its window to the
// front, and each gets an answer: carried out, or not a command the serving process knows.
//
// The socket stays reachable while the process runs: its file carries the sticky bit, so that the
// system's clean-up of the runtime folder leaves it alone, and when it goes all the same (removed, or
// closed by Qt after a failed accept, as when the process runs out of file descriptors) the process
// listens again. A few clients at once, each for a few seconds without a word.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Refused: the serving process does not know the command.
    enum class Sent { Delivered, NoInstance, Failed, Refused };
    // Carries out a command from another start; returns whether it was one it knows.
    using Handler = std::function<bool(const QString& command, const ActivationToken& token)>;

    // Clients served at once: one more is closed at once, so a flood of them cannot use up the
    // process's file descriptors.
    static constexpr int kMaxClients = 16;
    // A client that sends nothing for this long is dropped.
    static constexpr int kIdleMs = 5000;

    // The command of a plain start: bring the program to the front.
    static inline const QString kActivate = QStringLiteral("activate");

    // `bus` is the session bus but for tests; the socket serves with or without it.
    explicit SingleInstance(const QString& id, const QDBusConnection& bus = QDBusConnection::sessionBus(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process now serves the id (it holds the lock); false when another process does.
    bool claim();
    // Until it is set, every command is refused.
    void setHandler(Handler handler);
    // Why the socket could not be made at claim(); empty when it listens.
    QString socketProblem() const;
    // Hands a command ("activate" or an action name) to the serving process and waits for it to be
    // carried out, with `token` (the platform-data of org.freedesktop.Application). `error` receives a
    // reason when it was not delivered.
    Sent send(const QString& command, QString* error = nullptr, const ActivationToken& token = {});

    bool onSessionBus() const;
    // The id is ours on the session bus.
    bool servedOnBus() const;
    QString objectPath() const;
    QString socketPath() const;

private:
    bool handle(const QString& command, const ActivationToken& token);
    bool claimSocket();
    bool listen();
    // Listens again when the socket file is gone or not ours, or the server stopped listening.
    void keepReachable();
    bool socketIsOurs() const;
    void serve(QLocalSocket* client);
    void registerOnBus();
    Sent sendOverBus(const QString& command, const ActivationToken& token, QString* error);
    Sent sendOverSocket(const QString& command, const ActivationToken& token, QString* error);

    QString m_id;
    QDBusConnection m_bus;
    QString m_socketPath;
    QObject* m_adaptor = nullptr;
    QLocalServer* m_server = nullptr;
    std::unique_ptr<QLockFile> m_lock;
    Handler m_handler;
    QString m_socketProblem;
    // The socket file as listen() made it.
    quint64 m_socketDevice = 0;
    quint64 m_socketInode = 0;
    int m_clients = 0;
    QFileSystemWatcher* m_folderWatcher = nullptr;
    QTimer* m_checkTimer = nullptr;
};
