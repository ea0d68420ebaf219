#include "desktop/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.Application");
const QString kActivationTokenKey = QStringLiteral("activation-token");
const QString kStartupIdKey = QStringLiteral("desktop-startup-id");
constexpr int kReplyTimeoutMs = 15000;
// A command line is a word and two tokens; a client that sends more without a newline is dropped.
constexpr qint64 kMaxLineBytes = 4096;

// The interface desktops use to start and command an application that runs once per session.
class ApplicationAdaptor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(SingleInstance* owner) : QObject(owner), m_owner(owner) {}

public slots:
    void Activate(const QVariantMap& platformData) { received(SingleInstance::kActivate, platformData); }
    void Open(const QStringList&, const QVariantMap& platformData)
    {
        received(SingleInstance::kActivate, platformData);
    }
    void ActivateAction(const QString& name, const QVariantList&, const QVariantMap& platformData)
    {
        received(name, platformData);
    }

private:
    void received(const QString& command, const QVariantMap& platformData)
    {
        emit m_owner->commandReceived(command, {platformData.value(kActivationTokenKey).toString(),
                                                platformData.value(kStartupIdKey).toString()});
    }
    SingleInstance* m_owner;
};

QVariantMap platformData(const ActivationToken& token)
{
    QVariantMap data;
    if (!token.activationToken.isEmpty())
        data.insert(kActivationTokenKey, token.activationToken);
    if (!token.startupId.isEmpty())
        data.insert(kStartupIdKey, token.startupId);
    return data;
}

// A line of the socket: the command, then the two parts of the token, separated by tabs. A token
// that would break the line is no token.
QByteArray socketLine(const QString& command, const ActivationToken& token)
{
    auto field = [](const QString& value) {
        return value.contains(QLatin1Char('\t')) || value.contains(QLatin1Char('\n')) ||
                       value.contains(QLatin1Char('\r'))
                   ? QByteArray()
                   : value.toUtf8();
    };
    QByteArray line = command.toUtf8();
    if (!token.isEmpty())
        line += '\t' + field(token.activationToken) + '\t' + field(token.startupId);
    return line + '\n';
}

} // namespace

SingleInstance::SingleInstance(const QString& id, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_id(id), m_bus(bus),
      // Per user: $XDG_RUNTIME_DIR, or a private folder Qt makes (and says so) when it is not set.
      m_socketPath(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1Char('/') + id)
{
}

SingleInstance::~SingleInstance()
{
    if (m_adaptor) {
        m_bus.unregisterObject(objectPath());
        m_bus.unregisterService(m_id);
    }
}

bool SingleInstance::onSessionBus() const
{
    return m_bus.isConnected();
}

QString SingleInstance::objectPath() const
{
    return QLatin1Char('/') + QString(m_id).replace(QLatin1Char('.'), QLatin1Char('/'));
}

QString SingleInstance::socketPath() const
{
    return m_socketPath;
}

bool SingleInstance::claim()
{
    // The lock and the socket are the proof that a program runs, with or without a bus: a bus that
    // goes away later must not let a second program start, nor leave the first unreachable.
    if (!claimSocket())
        return false;
    if (m_bus.isConnected())
        registerOnBus();
    return true;
}

void SingleInstance::registerOnBus()
{
    // The object first, so a caller that sees the name always finds it.
    auto* adaptor = new ApplicationAdaptor(this);
    m_bus.registerObject(objectPath(), adaptor, QDBusConnection::ExportAllSlots);
    if (m_bus.registerService(m_id)) {
        m_adaptor = adaptor;
        return;
    }
    // Refused (a bus policy, or a name held by something that is not us): the socket still serves.
    m_bus.unregisterObject(objectPath());
    delete adaptor;
}

bool SingleInstance::claimSocket()
{
    QDir().mkpath(QFileInfo(socketPath()).path());
    m_lock = std::make_unique<QLockFile>(socketPath() + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0); // stale only when its process is gone
    if (!m_lock->tryLock(200)) {
        m_lock.reset();
        return false;
    }
    // A socket left by a program that was killed.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->listen(socketPath());
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            // The socket holds no more than a line's worth: a full buffer without a newline ends it.
            client->setReadBufferSize(kMaxLineBytes);
            auto serve = [this, client] {
                while (client->canReadLine()) {
                    const QStringList fields =
                        QString::fromUtf8(client->readLine()).trimmed().split(QLatin1Char('\t'));
                    emit commandReceived(fields.value(0), {fields.value(1), fields.value(2)});
                    client->write("ok\n");
                }
                if (client->bytesAvailable() >= kMaxLineBytes)
                    client->abort();
            };
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, serve);
            serve(); // what arrived with the connection
        }
    });
    return true;
}

SingleInstance::Sent SingleInstance::send(const QString& command, QString* error,
                                          const ActivationToken& token)
{
    if (m_bus.isConnected()) {
        const Sent sent = sendOverBus(command, token, error);
        if (sent != Sent::NoInstance)
            return sent;
    }
    // No bus, or nobody on it that took the command: the bus may have gone and come back since the
    // running program started, and the socket still reaches it. The lock says whether one runs.
    return sendOverSocket(command, token, error);
}

// Delivered, Failed when the serving program got the call but did not answer in time (sending it
// again elsewhere could carry it out twice), NoInstance when the call reached nobody who took it.
SingleInstance::Sent SingleInstance::sendOverBus(const QString& command, const ActivationToken& token,
                                                 QString* error)
{
    QDBusMessage call;
    if (command == kActivate) {
        call = QDBusMessage::createMethodCall(m_id, objectPath(), kInterface, QStringLiteral("Activate"));
        call << platformData(token);
    } else {
        call =
            QDBusMessage::createMethodCall(m_id, objectPath(), kInterface, QStringLiteral("ActivateAction"));
        call << command << QVariantList() << platformData(token);
    }
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kReplyTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return Sent::Delivered;
    switch (QDBusError(reply).type()) {
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        if (error)
            *error = reply.errorMessage();
        return Sent::Failed;
    default:
        return Sent::NoInstance;
    }
}

SingleInstance::Sent SingleInstance::sendOverSocket(const QString& command, const ActivationToken& token,
                                                    QString* error)
{
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(1000))
            break;
        // Nobody listens: either nobody runs, or the one that holds the lock is still starting.
        QLockFile probe(socketPath() + QStringLiteral(".lock"));
        probe.setStaleLockTime(0);
        if (probe.tryLock(0)) {
            probe.unlock();
            return Sent::NoInstance;
        }
        if (clock.elapsed() > 5000) {
            if (error)
                *error = socket.errorString();
            return Sent::Failed;
        }
        QThread::msleep(100);
    }
    socket.write(socketLine(command, token));
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kReplyTimeoutMs)) {
            if (error)
                *error = socket.errorString();
            return Sent::Failed;
        }
    }
    return Sent::Delivered;
}

#include "SingleInstance.moc"
