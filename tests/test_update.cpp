/*
 * Tests the update check: first the parsing and text helpers of UpdateDocument and
 * UpdateCheckDialog on their own, then the whole dialog against CannedServer, a local HTTP server
 * whose reply, delay and behaviour each test chooses. While the server lives, Addresses points the
 * dialog at it. ScriptedServices, installed afresh in init, records every message box, question,
 * opened address and beep, and answers questions from a queue. A test opens the dialog with
 * startCheck and waits for m_window, a QPointer, to turn null, which happens once the dialog has
 * been deleted after closing; cleanup deletes any window still left and restores the server
 * address.
 */
#include "desktop/QtDialogs.h"
#include "support/LayoutChecks.h"
#include "support/ProgramFixture.h"
#include "support/ScriptedServices.h"
#include "support/TestEnv.h"
#include "ui/SelfTestDialog.h"
#include "ui/UpdateCheckDialog.h"
#include "ui/WindowKeeper.h"
#include "update/Addresses.h"
#include "update/UpdateDocument.h"
#include "update/Version.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// A one-page HTTP server on 127.0.0.1: answers every request with canned bytes, or never, or hangs up.
class CannedServer : public QObject {
    Q_OBJECT
public:
    // Answer writes response after delayMs and then closes; Silent records the request and never
    // writes; HangUp aborts as soon as the request head is complete.
    enum Mode { Answer, Silent, HangUp };

    CannedServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &CannedServer::accept);
        // Listening with no port picks a free one, and serverPort passes it to Addresses so the
        // dialog asks this server.
        m_server.listen(QHostAddress::LocalHost);
        Addresses::setUpdateServer(QStringLiteral("127.0.0.1"), m_server.serverPort());
    }
    // Restores the address so later tests never try a port that is no longer served.
    ~CannedServer() override { Addresses::resetUpdateServer(); }

    Mode mode = Answer;
    QByteArray response;
    int delayMs = 0;
    QList<QByteArray> requests; // request heads as received

private:
    void accept()
    {
        // Drains every pending connection; parenting each socket to the server deletes it with the
        // server.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    }
    void read(QTcpSocket* socket)
    {
        // A request head may arrive over several reads, so bytes are collected per socket until
        // the blank line that ends the head.
        QByteArray& head = m_heads[socket];
        head += socket->readAll();
        // The answered property makes each socket handled once, even if more bytes arrive
        // afterwards.
        if (!head.contains("\r\n\r\n") || socket->property("answered").toBool())
            return;
        socket->setProperty("answered", true);
        requests << head;
        if (mode == HangUp) {
            socket->abort();
        } else if (mode == Answer) {
            // The guard turns the delayed write into nothing if the socket object is destroyed
            // before the timer fires.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(delayMs, this, [this, guard] {
                if (!guard)
                    return;
                guard->write(response);
                // Closing after the write ends the body, which is the only end marker when http()
                // leaves out Content-Length.
                guard->disconnectFromHost();
            });
        }
    }
    QTcpServer m_server;
    // Partial request heads, keyed by socket, until each is complete.
    QHash<QTcpSocket*, QByteArray> m_heads;
};

// Builds a raw reply: status line, headers, blank line, body; for example a body of "ab" gives
// "Content-Length: 2" unless withLength is false, when only the close ends the body.
static QByteArray http(const QByteArray& status, const QByteArray& body, bool withLength = true)
{
    QByteArray r = "HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\nConnection: close\r\n";
    if (withLength)
        r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

// Values go in unescaped, so a test can put markup, blanks or an empty string into any of the
// three elements.
static QByteArray document(const QByteArray& version, const QByteArray& description, const QByteArray& free)
{
    return "<?xml version=\"1.0\"?>\n<glimmerline>\n<CurrentVersion>" + version +
           "</CurrentVersion>\n<Description>" + description + "</Description>\n<Free>" + free +
           "</Free>\n</glimmerline>\n";
}

// The question text the dialog is expected to ask: a heading line, the upgrade message for the
// running version, then the description as downloaded.
static QString offer(const QString& version, bool free, const QString& description)
{
    return QStringLiteral("New version available!\n") +
           UpdateCheckDialog::upgradeMessage(version, Version::shortText(), free) + QLatin1Char('\n') +
           description;
}

using Result = Dialogs::Answer;
// Lets QFETCH hold Result and QList<Result>; initTestCase registers the type at run time as well.
Q_DECLARE_METATYPE(Result)

class TestUpdate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void taggedValue_data();
    void taggedValue();
    void versionComparison_data();
    void versionComparison();
    void upgradeMessage_data();
    void upgradeMessage();
    void errorMessage();

    void windowLayout();
    void whatTheUserSees_data();
    void whatTheUserSees();
    void check_data();
    void check();
    void currentShowsLabelBeforeMessage();
    void goToWebsiteLeavesWindowOpenUntilCancel();
    void requestIsPlainGetOfTheDocument();
    void connectionRefusedShowsCode();
    void cancelWhilePendingShowsNothingLater();
    void silentServerTimesOut();
    void escapeCancels();
    void checkForUpdatesRunsModallyAndClosesSelfTest();
    void offerShowsDescriptionAsPlainText();

private:
    UpdateCheckDialog* startCheck();
    ScriptedServices* m_desktop = nullptr;
    // Becomes null by itself once the dialog is deleted, which is what the tests wait for.
    QPointer<UpdateCheckDialog> m_window;
    TestHome m_home;
    ProgramFixture m_program;
};

void TestUpdate::initTestCase()
{
    qRegisterMetaType<Result>();
}

void TestUpdate::init()
{
    resetProgramState();
    m_desktop = &ScriptedServices::install();
    UpdateCheckDialog::timeoutMs = 10000; // a fault shows up as a failure, not as a hung test
}

void TestUpdate::cleanup()
{
    // Deleting through a null QPointer does nothing, so this only removes a window a test left
    // open.
    delete m_window;
    Addresses::resetUpdateServer();
    m_program.stop();
}

UpdateCheckDialog* TestUpdate::startCheck()
{
    m_window = UpdateCheckDialog::start();
    m_window->show();
    return m_window;
}

void TestUpdate::taggedValue_data()
{
    // The rows pin the extraction rules: tag names match in any case, the first start tag wins, an
    // end tag before any start tag is skipped, the text between is returned raw with spaces, line
    // breaks and entities kept, and a missing start or end tag gives an empty string.
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "<CurrentVersion>2.6.0</CurrentVersion>"
                           << "CurrentVersion"
                           << "2.6.0";
    QTest::newRow("tag in lower case") << "<currentversion>2.6.0</currentversion>"
                                       << "CurrentVersion"
                                       << "2.6.0";
    QTest::newRow("tags in mixed cases") << "<FREE>yes</free>"
                                         << "Free"
                                         << "yes";
    QTest::newRow("multi-line, spaces kept")
        << "<Description>\n  Faster flashes.\n  New colours.  \n</Description>"
        << "Description"
        << "\n  Faster flashes.\n  New colours.  \n";
    QTest::newRow("first start tag counts") << "<Free>No</Free><Free>Yes</Free>"
                                            << "Free"
                                            << "No";
    QTest::newRow("end tag before start tag is skipped") << "</Free><Free>Yes</Free>"
                                                         << "Free"
                                                         << "Yes";
    QTest::newRow("empty value") << "<Free></Free>"
                                 << "Free"
                                 << "";
    QTest::newRow("entities not decoded") << "<Description>a &lt;b&gt;</Description>"
                                          << "Description"
                                          << "a &lt;b&gt;";
    QTest::newRow("other elements ignored")
        << "<x><Description>d</Description><CurrentVersion>1</CurrentVersion></x>"
        << "CurrentVersion"
        << "1";
    QTest::newRow("no start tag") << "2.6.0</CurrentVersion>"
                                  << "CurrentVersion"
                                  << "";
    QTest::newRow("no end tag") << "<CurrentVersion>2.6.0"
                                << "CurrentVersion"
                                << "";
    QTest::newRow("neither tag") << "garbage"
                                 << "Free"
                                 << "";
    QTest::newRow("empty document") << ""
                                    << "Free"
                                    << "";
}

void TestUpdate::taggedValue()
{
    QFETCH(QString, doc);
    QFETCH(QString, tag);
    QFETCH(QString, expected);
    QCOMPARE(UpdateDocument::taggedValue(doc, tag), expected);
}

void TestUpdate::versionComparison_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("current"); // against 2.5.0

    // A missing third field counts as zero; leading zeros, blanks before a number, minus zero and
    // text after a number still match, and a fourth field is ignored. A lone major number, a
    // letter or line break first, a negative major or an overflowing field all make the version
    // not current.
    QTest::newRow("same") << "2.5.0" << true;
    QTest::newRow("missing third field") << "2.5" << true;
    QTest::newRow("leading zeros") << "02.05.00" << true;
    QTest::newRow("fourth field ignored") << "2.5.0.7" << true;
    QTest::newRow("text after the number") << "2.5.0b3" << true;
    QTest::newRow("blanks before a number") << " 2. 5.0" << true;
    QTest::newRow("minus zero") << "2.5.-0" << true;
    // Not current means offered, even for an older version, as the older-version row in check_data
    // shows.
    QTest::newRow("older is offered") << "2.4.9" << false;
    QTest::newRow("newer") << "2.6.0" << false;
    QTest::newRow("newer bug fix") << "2.5.1" << false;
    QTest::newRow("only the major") << "2" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letters first") << "v2.5.0" << false;
    QTest::newRow("line break before") << "\n2.5.0" << false;
    QTest::newRow("huge field") << "99999999999999999999999.5.0" << false;
    QTest::newRow("negative") << "-2.5.0" << false;
}

void TestUpdate::versionComparison()
{
    QFETCH(QString, version);
    QFETCH(bool, current);
    QCOMPARE(UpdateDocument::isCurrent(version, 2, 5, 0), current);
}

void TestUpdate::upgradeMessage_data()
{
    QTest::addColumn<bool>("free");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << true
                          << "Version 2.6.0 is now available. (You are using version 2.5.0.) This is a free "
                             "upgrade. Would you like to automatically download this update (using your web "
                             "browser)?";
    QTest::newRow("paid")
        << false
        << "Version 2.6.0 is now available. (You are using version 2.5.0.) This is a paid "
           "upgrade. Would you like to automatically download the trial version (using your "
           "web browser)?";
}

void TestUpdate::upgradeMessage()
{
    QFETCH(bool, free);
    QFETCH(QString, expected);
    QCOMPARE(UpdateCheckDialog::upgradeMessage(QStringLiteral("2.6.0"), QStringLiteral("2.5.0"), free),
             expected);
}

void TestUpdate::errorMessage()
{
    // The code is appended exactly as given, negative codes included.
    QCOMPARE(UpdateCheckDialog::errorMessage(102),
             QStringLiteral(
                 "There was a communication error with the website. Please try again later. (Code: 102)"));
    QCOMPARE(UpdateCheckDialog::errorMessage(-3),
             QStringLiteral(
                 "There was a communication error with the website. Please try again later. (Code: -3)"));
}

// Each reply against the whole window and a real server; every one of these ends with the window closed.
void TestUpdate::windowLayout()
{
    CannedServer server;
    // A silent server keeps the window in its waiting state for as long as the test inspects it.
    server.mode = CannedServer::Silent;
    UpdateCheckDialog* w = startCheck();
    QCOMPARE(w->windowTitle(), QStringLiteral("Update"));
    QCOMPARE(w->size(), QSize(300, 120));
    // Minimum equal to maximum keeps the window at its fixed 300 by 120.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(w->isModal());
    QVERIFY(!w->parentWidget());
    QCOMPARE(w->statusLabel->geometry(), QRect(20, 19, 266, 20));
    QCOMPARE(w->statusLabel->text(), QStringLiteral("Checking for updates..."));
    QCOMPARE(w->statusLabel->font().family(), QStringLiteral("Arial"));
    QCOMPARE(w->statusLabel->font().pixelSize(), 12);
    QCOMPARE(w->progressBar->geometry(), QRect(20, 46, 260, 12));
    // A zero maximum, with a zero minimum, is what gives QProgressBar its busy display rather than
    // a percentage.
    QCOMPARE(w->progressBar->maximum(), 0);
    QCOMPARE(w->cancelButton->geometry(), QRect(208, 80, 72, 20));
    QCOMPARE(w->cancelButton->text(), QStringLiteral("Cancel"));
    QVERIFY(w->cancelButton->isDefault());
    QTest::keyClick(w, Qt::Key_Return); // the default button is Cancel
    // Closing does not remove the window at once, so the test polls until the QPointer clears.
    QTRY_VERIFY(m_window.isNull());
    QCOMPARE(m_desktop->messages, QStringList());
}

void TestUpdate::whatTheUserSees_data()
{
    QTest::addColumn<QString>("check");
    // One data row per named layout check.
    for (const LayoutChecks::Check& check : LayoutChecks::all())
        QTest::newRow(check.name) << QString(check.name);
}

void TestUpdate::whatTheUserSees()
{
    QFETCH(QString, check);
    CannedServer server;
    server.mode = CannedServer::Silent; // the window as it stays while the check runs
    // Each named check runs against the freshly shown window while it waits on the silent server.
    LayoutChecks::verify(LayoutChecks::run(check, startCheck()));
}

void TestUpdate::check_data()
{
    // answers are queued for the question boxes in order; messages and offers are the expected
    // message and question texts, urls the addresses opened, and beeps how many beeps were made.
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QList<Result>>("answers");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("offers");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<int>("beeps");

    // The running version's own text, so a reply can name the current version.
    const QByteArray ours = Version::shortText().toUtf8();
    const QString download = Addresses::download().toString();
    const QString current = QStringLiteral("You are using the current version. No update is available.");
    const QString tooLarge = UpdateCheckDialog::errorMessage(UpdateCheckDialog::tooLargeCode());
    const QString noVersion = UpdateCheckDialog::errorMessage(UpdateCheckDialog::noVersionCode());
    // One byte over the content limit.
    const QByteArray big(UpdateCheckDialog::maxContentBytes + 1, 'x');
    const QStringList none;
    const QList<Result> noAnswer;

    QTest::newRow("current") << http("200 OK", document(ours, "d", "Yes")) << noAnswer << QStringList{current}
                             << none << none << 0;
    QTest::newRow("current, tags in lower case")
        << http("200 OK", "<currentversion>" + ours + "</currentversion>") << noAnswer << QStringList{current}
        << none << none << 0;
    // Accept opens Addresses::download(); Reject, in the rows below, opens nothing.
    QTest::newRow("free offer, download")
        << http("200 OK", document("9.1.0", "Better.", "Yes")) << QList<Result>{Result::Accept} << none
        << QStringList{offer("9.1.0", true, "Better.")} << QStringList{download} << 0;
    // The Free value matches in any case, so YES and yes both mean a free upgrade.
    QTest::newRow("free in capitals, cancel")
        << http("200 OK", document("9.1.0", "d", "YES")) << QList<Result>{Result::Reject} << none
        << QStringList{offer("9.1.0", true, "d")} << none << 0;
    QTest::newRow("paid offer, multi-line description")
        << http("200 OK", document("9.1.0", " Line one\n  Line two \n", "No"))
        << QList<Result>{Result::Reject} << none
        << QStringList{offer("9.1.0", false, " Line one\n  Line two \n")} << none << 0;
    // Without a Free element the offer is a paid one.
    QTest::newRow("no Free element is paid")
        << http("200 OK", "<CurrentVersion>9.1.0</CurrentVersion><Description>d</Description>")
        << QList<Result>{Result::Reject} << none << QStringList{offer("9.1.0", false, "d")} << none << 0;
    QTest::newRow("older version offered")
        << http("200 OK", document("0.0.1", "old", "Yes")) << QList<Result>{Result::Reject} << none
        << QStringList{offer("0.0.1", true, "old")} << none << 0;
    // The status line does not decide the outcome; a page holding the tags is read whatever its
    // status.
    QTest::newRow("not-found page that holds the tags")
        << http("404 Not Found", document("9.1.0", "d", "yes")) << QList<Result>{Result::Reject} << none
        << QStringList{offer("9.1.0", true, "d")} << none << 0;
    // Qt files these statuses among its own errors; the page still decides.
    for (const char* status :
         {"400 Bad Request", "401 Unauthorized", "403 Forbidden", "407 Proxy Authentication Required",
          "418 I'm a teapot", "503 Service Unavailable"})
        QTest::newRow(QByteArray(status).append(" page that holds the tags").constData())
            << http(status, document("9.1.0", "d", "yes")) << QList<Result>{Result::Reject} << none
            << QStringList{offer("9.1.0", true, "d")} << none << 0;
    // A page that names no version is no offer, whatever its status.
    for (const char* status : {"200 OK", "302 Found", "404 Not Found", "500 Internal Server Error"})
        QTest::newRow(QByteArray(status).append(" page without the tags").constData())
            << http(status, "<html><body>Moved, missing or broken</body></html>") << noAnswer
            << QStringList{noVersion} << none << none << 1;
    // An empty or blank version gives the no-version error and one beep.
    QTest::newRow("empty version") << http("200 OK", document("", "d", "No")) << noAnswer
                                   << QStringList{noVersion} << none << none << 1;
    QTest::newRow("version of blanks") << http("200 OK", document(" \n ", "d", "No")) << noAnswer
                                       << QStringList{noVersion} << none << none << 1;
    // An empty body, whatever its status, closes the window with no box and no beep.
    QTest::newRow("empty bad-request page closes silently")
        << http("400 Bad Request", "") << noAnswer << none << none << none << 0;
    QTest::newRow("server error page with the current version")
        << http("500 Internal Server Error", document(ours, "", "")) << noAnswer << QStringList{current}
        << none << none << 0;
    // The address opened is still Addresses::download(); the description goes into the question
    // verbatim with its markup, and the extra element is ignored.
    QTest::newRow("download address never comes from the document")
        << http("200 OK", document("9.1.0", "<a href=\"http://evil.example/x\">x</a>", "Yes") +
                              "<Download>file:///bin/sh</Download>")
        << QList<Result>{Result::Accept} << none
        << QStringList{offer("9.1.0", true, "<a href=\"http://evil.example/x\">x</a>")}
        << QStringList{download} << 0;
    // The explicit length keeps the bytes after the zero byte; a cut-off tag among binary bytes
    // names no version.
    QTest::newRow("garbage names no version")
        << http("200 OK", QByteArray("\x00\xff\xfe<Curr\x01\x89PNG\r\n", 13)) << noAnswer
        << QStringList{noVersion} << none << none << 1;
    QTest::newRow("empty reply closes silently")
        << http("200 OK", "") << noAnswer << none << none << none << 0;
    QTest::newRow("empty not-found page closes silently")
        << http("404 Not Found", "") << noAnswer << none << none << none << 0;
    // Over the limit, with or without Content-Length, the body is refused with the too-large error
    // and a beep.
    QTest::newRow("oversized reply") << http("200 OK", big) << noAnswer << QStringList{tooLarge} << none
                                     << none << 1;
    QTest::newRow("oversized reply without a length")
        << http("200 OK", big, false) << noAnswer << QStringList{tooLarge} << none << none << 1;
    // The two tags take 16 plus 17 = 33 bytes; with a five-byte version the padding is
    // maxContentBytes minus 38, so the body is exactly maxContentBytes long and still read.
    QTest::newRow("exactly the limit is read")
        << http("200 OK", "<CurrentVersion>" + ours + "</CurrentVersion>" +
                              QByteArray(UpdateCheckDialog::maxContentBytes - 33 - ours.size(), ' '))
        << noAnswer << QStringList{current} << none << none << 0;
    // A reply that is not HTTP gives error code 2 and a beep.
    QTest::newRow("not HTTP at all") << QByteArray("\x16\x03\x01garbage\r\n\r\n", 14) << noAnswer
                                     << QStringList{UpdateCheckDialog::errorMessage(2)} << none << none << 1;
}

void TestUpdate::check()
{
    QFETCH(QByteArray, response);
    QFETCH(QList<Result>, answers);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, offers);
    QFETCH(QStringList, urls);
    QFETCH(int, beeps);

    CannedServer server;
    // The server answers in its default Answer mode with no delay.
    server.response = response;
    for (Result r : answers)
        m_desktop->questionAnswers.enqueue(r);

    startCheck();
    // 8000 ms is below the 10000 ms dialog timeout set in init, so a hang fails here rather than
    // through the dialog's own timeout.
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 8000);
    QCOMPARE(m_desktop->messages, messages);
    QCOMPARE(m_desktop->questionMessages, offers);
    QCOMPARE(m_desktop->openedUrls, urls);
    QCOMPARE(m_desktop->beeps, beeps);
    // Each offer is asked with Go to Website as its extra button and with the question icon.
    if (!offers.isEmpty()) {
        QCOMPARE(m_desktop->questionAlternatives, QStringList{QStringLiteral("Go to Website")});
        QCOMPARE(m_desktop->questionIcons.value(0), Dialogs::Icon::Question);
    }
}

void TestUpdate::currentShowsLabelBeforeMessage()
{
    CannedServer server;
    server.response = http("200 OK", document(Version::shortText().toUtf8(), "", ""));
    QString label;
    bool barVisible = true;
    // Records the window's state at the moment the box opens, while the window still exists.
    m_desktop->onMessageBox = [&](const QString&) {
        label = m_window->statusLabel->text();
        barVisible = m_window->progressBar->isVisible();
    };
    startCheck();
    QCOMPARE(m_window->progressBar->maximum(), 0); // busy while waiting
    QTRY_VERIFY(m_window.isNull());
    // The label changed and the bar was hidden before the box was shown.
    QCOMPARE(label, QStringLiteral("This version is current."));
    QVERIFY(!barVisible);
}

void TestUpdate::goToWebsiteLeavesWindowOpenUntilCancel()
{
    CannedServer server;
    server.response = http("200 OK", document("9.1.0", "d", "Yes"));
    // Alternative is the Go to Website answer.
    m_desktop->questionAnswers.enqueue(Result::Alternative);
    startCheck();
    // This opens the web site address, not the download one, and the window stays: 100 ms later it
    // is still shown with its label unchanged and its bar hidden, until Cancel is clicked.
    QTRY_COMPARE(m_desktop->openedUrls, QStringList{Addresses::webSite().toString()});
    QTest::qWait(100);
    QVERIFY(m_window);
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->statusLabel->text(), QStringLiteral("Checking for updates..."));
    QVERIFY(!m_window->progressBar->isVisible());
    QTest::mouseClick(m_window->cancelButton, Qt::LeftButton);
    QTRY_VERIFY(m_window.isNull());
    QCOMPARE(m_desktop->messages, QStringList());
    QCOMPARE(m_desktop->questionMessages.size(), 1);
}

void TestUpdate::requestIsPlainGetOfTheDocument()
{
    CannedServer server;
    server.response = http("200 OK", "");
    startCheck();
    QTRY_VERIFY(m_window.isNull());
    QCOMPARE(server.requests.size(), 1);
    // Exactly one request, whose request line names the document and HTTP/1.1; QVERIFY2 prints the
    // whole head if it does not match.
    QVERIFY2(server.requests.first().startsWith("GET /Updates/glimmerline.xml HTTP/1.1\r\n"),
             server.requests.first().constData());
}

void TestUpdate::connectionRefusedShowsCode()
{
    quint16 port;
    {
        // Listening finds a free port, and the probe closes it on leaving the block, so connecting
        // to it is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    Addresses::setUpdateServer(QStringLiteral("127.0.0.1"), port);
    startCheck();
    QTRY_VERIFY(m_window.isNull());
    QCOMPARE(m_desktop->messages,
             QStringList{QStringLiteral("There was a communication error with the website. "
                                        "Please try again later. (Code: 1)")});
    // A refused connection shows code 1 and beeps once.
    QCOMPARE(m_desktop->beeps, 1);
}

void TestUpdate::cancelWhilePendingShowsNothingLater()
{
    CannedServer server;
    server.response = http("200 OK", document("9.1.0", "d", "Yes"));
    server.delayMs = 300;
    startCheck();
    // Waiting for the request makes the click land while the reply is still delayed.
    QTRY_COMPARE(server.requests.size(), 1);
    QVERIFY(m_window->isVisible()); // responsive while the request is under way
    QTest::mouseClick(m_window->cancelButton, Qt::LeftButton);
    QTRY_VERIFY(m_window.isNull());
    // 600 ms outlasts the 300 ms delay, so a reply that still reached the dialog would have shown
    // something by now.
    QTest::qWait(600);
    QCOMPARE(m_desktop->messages, QStringList());
    QCOMPARE(m_desktop->questionMessages, QStringList());
    QCOMPARE(m_desktop->beeps, 0);
}

void TestUpdate::silentServerTimesOut()
{
    CannedServer server;
    server.mode = CannedServer::Silent;
    // Shortened so the timeout fires well before the test's own wait gives up.
    UpdateCheckDialog::timeoutMs = 300;
    startCheck();
    QTRY_VERIFY(m_window.isNull());
    QCOMPARE(m_desktop->messages,
             QStringList{UpdateCheckDialog::errorMessage(UpdateCheckDialog::timeoutCode())});
    QCOMPARE(m_desktop->beeps, 1);
    QCOMPARE(UpdateCheckDialog::timeoutCode(), 4);
}

void TestUpdate::escapeCancels()
{
    CannedServer server;
    server.mode = CannedServer::Silent;
    startCheck();
    // Waiting for the request makes Escape arrive while the check is pending.
    QTRY_COMPARE(server.requests.size(), 1);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(m_window.isNull());
    QTest::qWait(100);
    QCOMPARE(m_desktop->messages, QStringList());
}

void TestUpdate::checkForUpdatesRunsModallyAndClosesSelfTest()
{
    CannedServer server;
    server.response = http("200 OK", document(Version::shortText().toUtf8(), "", ""));
    WindowKeeper& windows = m_program.windows();
    // The self-test window is where the check starts from; Return below presses its default
    // button.
    QPointer<SelfTestDialog> version = windows.openSelfTest();
    bool versionOpenDuringCheck = true;
    bool updateWindowModal = false;
    m_desktop->onMessageBox = [&](const QString&) {
        // At the box the self-test is already gone from the keeper, and the active modal widget is
        // the update window.
        versionOpenDuringCheck = windows.selfTest() != nullptr;
        updateWindowModal = qobject_cast<UpdateCheckDialog*>(QApplication::activeModalWidget()) != nullptr;
    };
    QTest::keyClick(version, Qt::Key_Return); // the default button
    // The modal wait has returned: the check is over.
    QCOMPARE(m_desktop->messages,
             QStringList{QStringLiteral("You are using the current version. No update is available.")});
    QVERIFY(!versionOpenDuringCheck);
    QVERIFY(updateWindowModal);
    QVERIFY(!windows.selfTest());
    // The keeper drops the self-test at once, but its object goes only later, so this polls.
    QTRY_VERIFY(version.isNull());
}

// The real dialog must show a downloaded description as text, not as markup.
void TestUpdate::offerShowsDescriptionAsPlainText()
{
    // The real dialog service, so the real QMessageBox and its labels are examined.
    QtDialogs real;
    QStringList formats;
    // A zero timer fires inside the modal loop that question() runs, when the box is the active
    // modal widget.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        // Collects the format of each label still holding the raw markup; both the message and the
        // description label must be plain text, so the markup shows as typed.
        for (QLabel* l : box->findChildren<QLabel*>())
            if (l->text().contains(QLatin1String("<b>")))
                formats << QString::number(int(l->textFormat()));
        // Rejecting ends the modal loop, so question() returns Reject.
        box->reject();
    });
    const auto result = real.question(QStringLiteral("t"), QStringLiteral("<b>message</b>"),
                                      QStringLiteral("<b>description</b>"), QStringLiteral("Go to Website"),
                                      Dialogs::Icon::Question, nullptr);
    QCOMPARE(result, Result::Reject);
    QCOMPARE(formats,
             QStringList({QString::number(int(Qt::PlainText)), QString::number(int(Qt::PlainText))}));
}

QTEST_MAIN(TestUpdate)
#include "test_update.moc"
