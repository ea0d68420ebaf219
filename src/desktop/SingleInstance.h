#pragma once

#include "desktop/ActivationToken.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

// One running program per user session. The first process to claim the id serves it; a later one
// hands its command over and ends. On the session bus the id is a well-known name and the commands
// are those of org.freedesktop.Application; without a session bus, a local socket in the runtime
// folder carries one command per line. Each command carries the launch's activation token, which the
// serving process needs to bring its window to the front.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Sent { Delivered, NoInstance, Failed };

    // The command of a plain start: bring the program to the front.
    static inline const QString kActivate = QStringLiteral("activate");

    // `bus` is the session bus but for tests; without a connected bus the socket serves.
    explicit SingleInstance(const QString& id, const QDBusConnection& bus = QDBusConnection::sessionBus(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process now serves the id; false when another process already does.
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
    Sent sendOverSocket(const QString& command, const ActivationToken& token, QString* error);

    QString m_id;
    QDBusConnection m_bus;
    QString m_socketPath;
    QObject* m_adaptor = nullptr;
    QLocalServer* m_server = nullptr;
    std::unique_ptr<QLockFile> m_lock;
};
