#include "ui/UpdateCheckDialog.h"

#include "desktop/Desktop.h"
#include "update/Addresses.h"
#include "update/UpdateDocument.h"
#include "update/Version.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>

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

    hp = new QNetworkAccessManager(this);
    hp->setProxy(QNetworkProxy::NoProxy);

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
    window->Event_Open();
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

void UpdateCheckDialog::Event_Open()
{
    progressBar->setMaximum(0); // busy bar

    QNetworkRequest request(Addresses::updateDocument());
    // A redirect's own page is searched like any other reply; the check never goes elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_reply = hp->get(request);
    // Keeps what the client buffers for us bounded; we read as data arrives.
    m_reply->setReadBufferSize(64 * 1024);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &UpdateCheckDialog::replyHeadersArrived);
    connect(m_reply, &QIODevice::readyRead, this, &UpdateCheckDialog::replyDataArrived);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateCheckDialog::replyFinished);
    m_timeout.start(timeoutMs);

    if (m_closeAsItOpens)
        m_closeAsItOpens->close();
}

void UpdateCheckDialog::replyHeadersArrived()
{
    if (!m_reply)
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > maxContentBytes)
        abandon(tooLargeCode());
}

void UpdateCheckDialog::replyDataArrived()
{
    if (!m_reply)
        return;
    m_content += m_reply->read(maxContentBytes + 1 - m_content.size());
    if (m_content.size() > maxContentBytes)
        abandon(tooLargeCode());
}

namespace {
// The errors Qt derives from an HTTP status line (4xx and 5xx), as opposed to a reply that did not
// arrive whole.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ProtocolInvalidOperationError: // 400, 418
    case QNetworkReply::AuthenticationRequiredError:   // 401
    case QNetworkReply::ContentAccessDenied:           // 403
    case QNetworkReply::ContentNotFoundError:          // 404
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ProxyAuthenticationRequiredError: // 407
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}
} // namespace

void UpdateCheckDialog::replyFinished()
{
    if (!m_reply)
        return;
    m_timeout.stop();
    replyDataArrived();
    if (!m_reply)
        return; // abandoned as too large

    QNetworkReply* reply = m_reply;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // An HTTP error status still carries a page, and the page alone decides; only a failure to get
    // a whole answer at all is a communication error.
    const bool transportFailure = error != QNetworkReply::NoError && !isHttpStatusError(error);
    if (!status.isValid() || transportFailure) {
        dropReply();
        hp_Error(int(error));
        return;
    }
    const QUrl url = reply->url();
    const Headers headers = reply->rawHeaderPairs();
    const QByteArray content = m_content;
    dropReply();
    hp_PageReceived(url, status.toInt(), headers, content);
}

void UpdateCheckDialog::abandon(int code)
{
    dropReply();
    hp_Error(code);
}

void UpdateCheckDialog::dropReply()
{
    m_timeout.stop();
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void UpdateCheckDialog::hp_PageReceived(const QUrl&, int, const Headers&, const QByteArray& content)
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
    const QString version = returnValue(document, QStringLiteral("CurrentVersion"));
    // An error page, a redirect or anything else that is not the update document is no offer.
    if (version.trimmed().isEmpty()) {
        hp_Error(noVersionCode());
        return;
    }
    m_ended = true;
    const QString description = returnValue(document, QStringLiteral("Description"));
    const bool free = isFree(returnValue(document, QStringLiteral("Free")));
    progressBar->hide();

    if (isCurrent(version, Version::major(), Version::minor(), Version::bugFix())) {
        statusLabel->setText(QStringLiteral("This version is current."));
        statusLabel->repaint();
        Desktop::instance().messageBox(
            QStringLiteral("You are using the current version. No update is available."), this);
        close();
        return;
    }
    // The download address is ours, never the document's.
    askUpgrade(version, description, Addresses::download().toString(), free);
}

void UpdateCheckDialog::hp_Error(int code)
{
    if (m_ended)
        return;
    m_ended = true;
    Desktop::instance().beep();
    Desktop::instance().alertBox(errorMessage(code), Desktop::Icon::Caution, this);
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
    const Desktop::ThreeButtonResult answer = Desktop::instance().threeButton(
        QStringLiteral("New version available!"), upgradeMessage(version, Version::shortText(), free),
        description, QStringLiteral("Go to Website"), Desktop::Icon::Question, this);
    switch (answer) {
    case Desktop::ThreeButtonResult::Cancel:
        close();
        break;
    case Desktop::ThreeButtonResult::Action:
        Desktop::instance().openUrl(QUrl(downloadUrl));
        close();
        break;
    case Desktop::ThreeButtonResult::Alternate:
        // The window stays open, still reading "Checking for updates...", until Cancel.
        Desktop::instance().openUrl(Addresses::webSite());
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
