#include "desktop/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <sys/stat.h>
#include <sys/un.h>

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.Application");
const QString kActivationTokenKey = QStringLiteral("activation-token");
const QString kStartupIdKey = QStringLiteral("desktop-startup-id");
// The bus's answer to a command the serving process does not know.
const QString kUnknownCommandError = QStringLiteral("app.glimmerline.Error.UnknownCommand");
constexpr int kReplyTimeoutMs = 15000;
// A command line is a word and two tokens; a client that sends more without a newline is dropped.
constexpr qint64 kMaxLineBytes = 4096;
// The socket's answers, one line each.
constexpr char kDoneAnswer[] = "ok";
constexpr char kUnknownAnswer[] = "error unknown command";
// The check that the socket is still there when nothing in the runtime folder said otherwise.
constexpr int kCheckIntervalMs = 60 * 1000;

// The interface desktops use to start and command an application that runs once per session.
class ApplicationAdaptor : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    ApplicationAdaptor(SingleInstance::Handler handle, QObject* parent)
        : QObject(parent), m_handle(std::move(handle))
    {
    }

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
        if (!m_handle(command, {platformData.value(kActivationTokenKey).toString(),
                                platformData.value(kStartupIdKey).toString()}))
            sendErrorReply(kUnknownCommandError, QStringLiteral("Unknown command %1").arg(command));
    }
    SingleInstance::Handler m_handle;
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

bool fitsSocketAddress(const QString& path)
{
    return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

// Files in the runtime folder untouched for some hours may be removed unless they carry the sticky bit.
void keepFromCleanup(const QString& path, struct stat* st)
{
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), st) == 0 && !(st->st_mode & S_ISVTX))
        ::chmod(name.constData(), (st->st_mode & 07777) | S_ISVTX);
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

bool SingleInstance::servedOnBus() const
{
    return m_adaptor != nullptr;
}

void SingleInstance::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

QString SingleInstance::socketProblem() const
{
    return m_socketProblem;
}

bool SingleInstance::handle(const QString& command, const ActivationToken& token)
{
    return m_handler && m_handler(command, token);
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
    auto* adaptor = new ApplicationAdaptor(
        [this](const QString& command, const ActivationToken& token) { return handle(command, token); },
        this);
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
    const QString folder = QFileInfo(socketPath()).path();
    QDir().mkpath(folder);
    m_lock = std::make_unique<QLockFile>(socketPath() + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0); // stale only when its process is gone
    if (!m_lock->tryLock(200)) {
        m_lock.reset();
        return false;
    }
    struct stat st = {};
    keepFromCleanup(m_lock->fileName(), &st);
    // A socket left by a program that was killed.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection())
            serve(client);
    });
    // What removes the socket file changes the folder: listen again at once. A minute's check catches
    // the rest (the folder itself gone, a listen that failed for want of file descriptors).
    m_folderWatcher = new QFileSystemWatcher(this);
    connect(m_folderWatcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (m_socketProblem.isEmpty()) // a failed listen changes the folder too: no retry loop
            keepReachable();
    });
    m_checkTimer = new QTimer(this);
    m_checkTimer->setInterval(kCheckIntervalMs);
    connect(m_checkTimer, &QTimer::timeout, this, &SingleInstance::keepReachable);
    m_checkTimer->start();
    listen();
    return true;
}

bool SingleInstance::listen()
{
    if (!fitsSocketAddress(socketPath())) {
        m_socketProblem = QStringLiteral("the path is too long for a socket");
        m_checkTimer->stop(); // it will not get shorter
        return false;
    }
    // Removes the file at the path: while this process holds the lock, nobody else serves there.
    m_server->close();
    const QString folder = QFileInfo(socketPath()).path();
    QDir().mkpath(folder);
    if (!m_folderWatcher->directories().contains(folder))
        m_folderWatcher->addPath(folder);
    if (!m_server->listen(socketPath())) {
        m_socketProblem = m_server->errorString();
        return false;
    }
    struct stat st = {};
    keepFromCleanup(socketPath(), &st);
    m_socketDevice = st.st_dev;
    m_socketInode = st.st_ino;
    m_socketProblem.clear();
    return true;
}

bool SingleInstance::socketIsOurs() const
{
    struct stat st;
    return ::stat(QFile::encodeName(socketPath()).constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
           quint64(st.st_dev) == m_socketDevice && quint64(st.st_ino) == m_socketInode;
}

void SingleInstance::keepReachable()
{
    // After a failed accept Qt closes the socket and removes its file, yet still says it listens.
    if (m_server->isListening() && m_server->socketDescriptor() != -1 && socketIsOurs())
        return;
    listen();
}

void SingleInstance::serve(QLocalSocket* client)
{
    if (m_clients >= kMaxClients) {
        client->abort();
        client->deleteLater();
        return;
    }
    ++m_clients;
    connect(client, &QObject::destroyed, this, [this] {
        --m_clients;
        // A descriptor came free: the listen that failed for want of one may work now.
        if (!m_socketProblem.isEmpty())
            keepReachable();
    });
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    auto* idle = new QTimer(client);
    idle->setSingleShot(true);
    idle->setInterval(kIdleMs);
    connect(idle, &QTimer::timeout, client, [client] {
        client->abort();
        client->deleteLater();
    });
    idle->start();
    // The socket holds no more than a line's worth: a full buffer without a newline ends it.
    client->setReadBufferSize(kMaxLineBytes);
    auto read = [this, client, idle] {
        idle->start();
        while (client->canReadLine()) {
            const QStringList fields =
                QString::fromUtf8(client->readLine()).trimmed().split(QLatin1Char('\t'));
            const bool known = handle(fields.value(0), {fields.value(1), fields.value(2)});
            client->write(QByteArray(known ? kDoneAnswer : kUnknownAnswer) + '\n');
        }
        if (client->bytesAvailable() >= kMaxLineBytes)
            client->abort();
    };
    connect(client, &QLocalSocket::readyRead, this, read);
    read(); // what arrived with the connection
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
    if (reply.errorName() == kUnknownCommandError)
        return Sent::Refused;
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
        if (!fitsSocketAddress(socketPath())) {
            if (error)
                *error = QStringLiteral("the path %1 is too long for a socket").arg(socketPath());
            return Sent::Failed;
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
    const QByteArray answer = socket.readLine().trimmed();
    if (answer == kDoneAnswer)
        return Sent::Delivered;
    if (answer == kUnknownAnswer)
        return Sent::Refused;
    if (error)
        *error = QStringLiteral("it answered \"%1\"").arg(QString::fromUtf8(answer.left(80)));
    return Sent::Failed;
}

#include "SingleInstance.moc"
