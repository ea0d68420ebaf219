#pragma once

#include "desktop/ActivationToken.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

// One running program per user session. The first process to claim the id serves it; a later one
// hands its command over and ends. The serving process holds a lock in the runtime folder and
// listens on a local socket beside it, which carries one command per line; on the session bus it
// also owns the id as a well-known name with the commands of org.freedesktop.Application. A sender
// tries the bus first and the socket when the bus does not reach a serving process, so a bus that
// dies or restarts while the program runs neither hides it nor lets a second one start. Each command
// carries the launch's activation token, which the serving process needs to bring its window to the
// front.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Sent { Delivered, NoInstance, Failed };

    // The command of a plain start: bring the program to the front.
    static inline const QString kActivate = QStringLiteral("activate");

    // `bus` is the session bus but for tests; the socket serves with or without it.
    explicit SingleInstance(const QString& id, const QDBusConnection& bus = QDBusConnection::sessionBus(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process now serves the id (it holds the lock); false when another process does.
    bool claim();
    // Hands a command ("activate" or an action name) to the serving process and waits for it to be
    // carried out, with `token` (the platform-data of org.freedesktop.Application). `error` receives a
    // reason when it was not delivered.
    Sent send(const QString& command, QString* error = nullptr, const ActivationToken& token = {});

    bool onSessionBus() const;
    QString objectPath() const;
    QString socketPath() const;

signals:
    void commandReceived(const QString& command, const ActivationToken& token);

private:
    bool claimSocket();
    void registerOnBus();
    Sent sendOverBus(const QString& command, const ActivationToken& token, QString* error);
    Sent sendOverSocket(const QString& command, const ActivationToken& token, QString* error);

    QString m_id;
    QDBusConnection m_bus;
    QString m_socketPath;
    QObject* m_adaptor = nullptr;
    QLocalServer* m_server = nullptr;
    std::unique_ptr<QLockFile> m_lock;
};
