#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <memory>

class HttpReplyReader;
class QLabel;
class QProgressBar;
class QPushButton;
class QTcpSocket;

// The update check: fetches the update document over plain HTTP and reports on it. Created anew
// for every check and destroyed when it closes; it never outlives its own request.
class UpdateCheckDialog : public QDialog {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // No parent: the Self Test window closes as this one opens and must not take it along.
    UpdateCheckDialog();
    ~UpdateCheckDialog() override;

    // Creates the window and starts the check, closing `closeAsItOpens` (the Self Test window it was
    // started from); the window deletes itself when it closes.
    static UpdateCheckDialog* start(QWidget* closeAsItOpens = nullptr);
    // start(), then waits modally until the window has closed.
    static void showModal(QWidget* closeAsItOpens = nullptr);

    void startCheck();
    void pageReceived(const QUrl& url, int httpStatus, const Headers& headers, const QByteArray& content);
    void checkFailed(int code);
    void cancelCheck();
    void askUpgrade(const QString& version, const QString& description, const QString& downloadUrl,
                    bool free);

    // The offer's text, built piece by piece.
    static QString upgradeMessage(const QString& newVersion, const QString& ourVersion, bool free);
    static QString errorMessage(int code);

    // A check that has not ended after this long is abandoned as a communication error, whatever
    // the reply is in the middle of.
    static inline int timeoutMs = 30000;
    // A reply whose content is larger than this, or that sends more than maxHeaderBytes besides its
    // content (status line, header lines, chunk framing), is abandoned as a communication error.
    static constexpr qint64 maxContentBytes = 1024 * 1024;
    static constexpr qint64 maxHeaderBytes = 64 * 1024;
    // The codes reported for those two, and for a reply that names no version; all codes are
    // QNetworkReply's numbers for the fault.
    static int timeoutCode();
    static int tooLargeCode();
    static int noVersionCode();

    QLabel* statusLabel;
    QProgressBar* progressBar;
    QPushButton* cancelButton;

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void sendRequest();
    void replyDataArrived();
    void replyEnded();
    void connectionFailed(QAbstractSocket::SocketError error);
    void actOnReply();
    void abandon(int code);
    void dropReply();

    QTcpSocket* m_connection;                  // to the update server, opened by the check itself
    std::unique_ptr<HttpReplyReader> m_reader; // while a reply is awaited
    QUrl m_url;
    QPointer<QWidget> m_closeAsItOpens;
    QTimer m_timeout;
    bool m_ended = false; // a reply, an error or a close has been handled
};
