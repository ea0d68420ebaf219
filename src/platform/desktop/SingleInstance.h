#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

// One running program per user session. The first process to claim the id serves it; a later one
// hands its command over and ends. On the session bus the id is a well-known name and the commands
// are those of org.freedesktop.Application; without a session bus, a local socket in the runtime
// folder carries one command per line.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Sent { Delivered, NoInstance, Failed };

    // The command of a plain start: bring the program to the front.
    static inline const QString kActivate = QStringLiteral("activate");

    explicit SingleInstance(const QString& id, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process now serves the id; false when another process already does.
    bool claim();
    // Hands a command ("activate" or an action name) to the serving process and waits for it to be
    // carried out. `error` receives a reason when it was not delivered.
    Sent send(const QString& command, QString* error = nullptr);

    bool onSessionBus() const;
    QString objectPath() const;
    QString socketPath() const;

signals:
    void commandReceived(const QString& command);

private:
    bool claimSocket();
    Sent sendOverSocket(const QString& command, QString* error);

    QString m_id;
    QString m_socketPath;
    QObject* m_adaptor = nullptr;
    QLocalServer* m_server = nullptr;
    std::unique_ptr<QLockFile> m_lock;
};
