#include "ui/UpdateCheckDialog.h"

#include "desktop/Dialogs.h"
#include "update/Addresses.h"
#include "update/HttpReplyReader.h"
#include "update/UpdateDocument.h"
#include "update/Version.h"

#include <QLabel>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpSocket>

UpdateCheckDialog::UpdateCheckDialog()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Update"));
    setFixedSize(300, 120);
    setModal(true);

    statusLabel = new QLabel(QStringLiteral("Checking for updates..."), this);
    statusLabel->setGeometry(20, 19, 266, 20);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(12); // the layout's points are pixels
    statusLabel->setFont(arial);
    statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    statusLabel->setTextFormat(Qt::PlainText);

    progressBar = new QProgressBar(this);
    progressBar->setGeometry(20, 46, 260, 12);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);

    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setGeometry(208, 80, 72, 20);
    cancelButton->setDefault(true); // Return; Escape rejects the dialog, which ends up in done()
    connect(cancelButton, &QPushButton::clicked, this, &UpdateCheckDialog::cancelCheck);

    m_connection = new QTcpSocket(this);
    m_connection->setProxy(QNetworkProxy::NoProxy);
    m_connection->setReadBufferSize(64 * 1024); // what the socket holds for us is bounded too
    connect(m_connection, &QTcpSocket::connected, this, &UpdateCheckDialog::sendRequest);
    connect(m_connection, &QIODevice::readyRead, this, &UpdateCheckDialog::replyDataArrived);
    connect(m_connection, &QTcpSocket::disconnected, this, &UpdateCheckDialog::replyEnded);
    connect(m_connection, &QTcpSocket::errorOccurred, this, &UpdateCheckDialog::connectionFailed);

    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { abandon(timeoutCode()); });
}

UpdateCheckDialog::~UpdateCheckDialog()
{
    dropReply();
}

UpdateCheckDialog* UpdateCheckDialog::start(QWidget* closeAsItOpens)
{
    auto* window = new UpdateCheckDialog();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->m_closeAsItOpens = closeAsItOpens;
    window->startCheck();
    return window;
}

void UpdateCheckDialog::showModal(QWidget* closeAsItOpens)
{
    // exec() deletes the window itself once its loop ends (WA_DeleteOnClose).
    start(closeAsItOpens)->exec();
}

int UpdateCheckDialog::timeoutCode()
{
    return QNetworkReply::TimeoutError;
}

int UpdateCheckDialog::tooLargeCode()
{
    return QNetworkReply::UnknownContentError;
}

int UpdateCheckDialog::noVersionCode()
{
    return QNetworkReply::ProtocolFailure;
}

void UpdateCheckDialog::startCheck()
{
    progressBar->setMaximum(0); // busy bar

    m_url = Addresses::updateDocument();
    m_reader = std::make_unique<HttpReplyReader>(maxHeaderBytes, maxContentBytes);
    m_connection->connectToHost(m_url.host(), quint16(m_url.port(80)));
    m_timeout.start(timeoutMs);

    if (m_closeAsItOpens)
        m_closeAsItOpens->close();
}

void UpdateCheckDialog::sendRequest()
{
    // A redirect's own page is searched like any other reply; the check never goes elsewhere.
    m_connection->write("GET " + m_url.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\nHost: " +
                        m_url.authority(QUrl::FullyEncoded).toLatin1() + "\r\nUser-Agent: Glimmerline/" +
                        Version::shortText().toLatin1() + "\r\nConnection: close\r\n\r\n");
}

void UpdateCheckDialog::replyDataArrived()
{
    if (!m_reader)
        return;
    // At most the socket's read buffer at a time; the reader keeps within its own limits.
    m_reader->read(m_connection->readAll());
    actOnReply();
}

void UpdateCheckDialog::replyEnded()
{
    if (!m_reader)
        return;
    m_reader->read(m_connection->readAll());
    m_reader->endOfStream();
    actOnReply();
}

void UpdateCheckDialog::connectionFailed(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        replyEnded(); // the end of a reply that runs until the server closes
        return;
    case QAbstractSocket::ConnectionRefusedError:
        abandon(QNetworkReply::ConnectionRefusedError);
        return;
    case QAbstractSocket::HostNotFoundError:
        abandon(QNetworkReply::HostNotFoundError);
        return;
    case QAbstractSocket::SocketTimeoutError:
        abandon(timeoutCode());
        return;
    default:
        abandon(QNetworkReply::UnknownNetworkError);
        return;
    }
}

// Waits for more, gives up, or hands the page over, as the reader has it.
void UpdateCheckDialog::actOnReply()
{
    if (!m_reader)
        return;
    switch (m_reader->state()) {
    case HttpReplyReader::State::Reading:
        return;
    case HttpReplyReader::State::TooLarge:
        abandon(tooLargeCode());
        return;
    case HttpReplyReader::State::Broken:
        // Cut short, or not HTTP at all.
        abandon(QNetworkReply::RemoteHostClosedError);
        return;
    case HttpReplyReader::State::Done: {
        // An HTTP error status still carries a page, and the page alone decides.
        const int status = m_reader->status();
        const Headers headers = m_reader->headers();
        const QByteArray content = m_reader->content();
        dropReply();
        pageReceived(m_url, status, headers, content);
        return;
    }
    }
}

void UpdateCheckDialog::abandon(int code)
{
    dropReply();
    checkFailed(code);
}

void UpdateCheckDialog::dropReply()
{
    // Whatever state the reply is in, the connection closes at once and what was read is let go.
    m_timeout.stop();
    m_reader.reset();
    m_connection->abort();
}

void UpdateCheckDialog::pageReceived(const QUrl&, int, const Headers&, const QByteArray& content)
{
    if (m_ended)
        return;
    if (content.isEmpty()) {
        m_ended = true;
        close();
        return;
    }

    using namespace UpdateDocument;
    const QString document = QString::fromUtf8(content);
    const QString version = taggedValue(document, QStringLiteral("CurrentVersion"));
    // An error page, a redirect or anything else that is not the update document is no offer.
    if (version.trimmed().isEmpty()) {
        checkFailed(noVersionCode());
        return;
    }
    m_ended = true;
    const QString description = taggedValue(document, QStringLiteral("Description"));
    const bool free = isFree(taggedValue(document, QStringLiteral("Free")));
    progressBar->hide();

    if (isCurrent(version, Version::major(), Version::minor(), Version::bugFix())) {
        statusLabel->setText(QStringLiteral("This version is current."));
        statusLabel->repaint();
        Dialogs::instance().messageBox(
            QStringLiteral("You are using the current version. No update is available."), this);
        close();
        return;
    }
    // The download address is ours, never the document's.
    askUpgrade(version, description, Addresses::download().toString(), free);
}

void UpdateCheckDialog::checkFailed(int code)
{
    if (m_ended)
        return;
    m_ended = true;
    Dialogs::instance().beep();
    Dialogs::instance().alertBox(errorMessage(code), Dialogs::Icon::Warning, this);
    close();
}

QString UpdateCheckDialog::errorMessage(int code)
{
    return QStringLiteral("There was a communication error ") +
           QStringLiteral("with the website. Please try ") + QStringLiteral("again later. (Code: ") +
           QString::number(code) + QStringLiteral(")");
}

void UpdateCheckDialog::cancelCheck()
{
    close();
}

QString UpdateCheckDialog::upgradeMessage(const QString& newVersion, const QString& ourVersion, bool free)
{
    QString message = QStringLiteral("Version ") + newVersion + QStringLiteral(" is now available. ");
    message += QStringLiteral("(You are using version ") + ourVersion + QStringLiteral(".) ");
    message += free ? QStringLiteral("This is a free upgrade. ") : QStringLiteral("This is a paid upgrade. ");
    message += QStringLiteral("Would you like to automatically download ");
    message += free ? QStringLiteral("this update (using your web browser)?")
                    : QStringLiteral("the trial version (using your web browser)?");
    return message;
}

void UpdateCheckDialog::askUpgrade(const QString& version, const QString& description,
                                   const QString& downloadUrl, bool free)
{
    const Dialogs::Answer answer = Dialogs::instance().question(
        QStringLiteral("New version available!"), upgradeMessage(version, Version::shortText(), free),
        description, QStringLiteral("Go to Website"), Dialogs::Icon::Question, this);
    switch (answer) {
    case Dialogs::Answer::Reject:
        close();
        break;
    case Dialogs::Answer::Accept:
        Dialogs::instance().openUrl(QUrl(downloadUrl));
        close();
        break;
    case Dialogs::Answer::Alternative:
        // The window stays open, still reading "Checking for updates...", until Cancel.
        Dialogs::instance().openUrl(Addresses::webSite());
        break;
    }
}

void UpdateCheckDialog::done(int result)
{
    // However the window goes (Cancel, Escape, the window manager), the request goes with it and
    // nothing that arrives later has any effect.
    m_ended = true;
    dropReply();
    QDialog::done(result);
}

void UpdateCheckDialog::closeEvent(QCloseEvent* event)
{
    m_ended = true;
    dropReply();
    QDialog::closeEvent(event);
}
