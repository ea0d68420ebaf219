// The update check's reply as it comes off the connection: a server that never stops sending, or
// stops halfway, costs the program no more than the limits and the time limit allow.
#include "support/ScriptedServices.h"
#include "support/TestEnv.h"
#include "ui/UpdateCheckDialog.h"
#include "update/Addresses.h"
#include "update/HttpReplyReader.h"
#include "update/Version.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// An HTTP server on 127.0.0.1 that answers with `head`, then sends `filler` again and again: one every
// `everyMs`, or with 0 as fast as the client takes it. It never closes the connection itself.
class StreamingServer : public QObject {
    Q_OBJECT
public:
    // Calling listen without a port lets the system pick a free one on the loopback address, and
    // that port becomes the update server's address, so the program's check reaches this server.
    StreamingServer(const QByteArray& head, const QByteArray& filler, int everyMs)
        : m_head(head), m_filler(filler), m_everyMs(everyMs)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &StreamingServer::accept);
        m_server.listen(QHostAddress::LocalHost);
        Addresses::setUpdateServer(QStringLiteral("127.0.0.1"), m_server.serverPort());
    }
    // Puts the update server's address back, so later tests do not reach a port that is no longer
    // listening.
    ~StreamingServer() override { Addresses::resetUpdateServer(); }

    // Set when any accepted socket emits disconnected; endlessReply waits on it to see that the
    // program dropped the connection.
    bool closedByClient = false;

private:
    void accept()
    {
        // One newConnection signal can stand for several connections, so the loop takes every
        // pending one. Parenting each socket to this server deletes it along with the server.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::disconnected, this, [this] { closedByClient = true; });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    }
    void answer(QTcpSocket* socket)
    {
        // Answers only when the data just read holds the blank line that ends the request's head.
        // The "answered" property keeps a later read on the same socket from sending the head a
        // second time.
        if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool())
            return;
        socket->setProperty("answered", true);
        socket->write(m_head);
        // With no filler only the head is sent and the connection stays open, so the client has to
        // find the reply's end by itself.
        if (m_filler.isEmpty())
            return;
        // Tops up the send buffer only while less than 256 KiB is queued, so a client that stops
        // reading does not make the server's buffer grow without bound. Timed mode sends one
        // filler per tick; fast mode sends 256 copies at once, for example 256 × 112 = 28,672
        // bytes of header filler.
        auto more = [this, socket] {
            if (socket->bytesToWrite() < 256 * 1024)
                socket->write(m_everyMs > 0 ? m_filler : m_filler.repeated(256));
        };
        if (m_everyMs > 0) {
            // The timer is a child of the socket, so it stops and is deleted when the socket goes.
            auto* timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, more);
            timer->start(m_everyMs);
        } else {
            // Each bytesWritten refills the buffer, and the direct call starts the flow, since
            // nothing has been written yet.
            connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
        }
    }
    QTcpServer m_server;
    QByteArray m_head;
    QByteArray m_filler;
    int m_everyMs;
};

using ReaderState = HttpReplyReader::State;
// Lets the reader's state enum serve as a QTest data column and be compared with QCOMPARE.
Q_DECLARE_METATYPE(ReaderState)

class TestUpdateReply : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void reader_data();
    void reader();
    void endlessReply_data();
    void endlessReply();

private:
    ScriptedServices* m_desktop = nullptr;
    // Becomes null once the dialog is destroyed, which endlessReply takes as the sign that the
    // check has ended.
    QPointer<UpdateCheckDialog> m_window;
    TestHome m_home;
};

void TestUpdateReply::init()
{
    resetProgramState();
    m_desktop = &ScriptedServices::install();
    // endlessReply overrides this per row; reader never uses the dialog.
    UpdateCheckDialog::timeoutMs = 10000; // a fault shows up as a failure, not as a hung test
}

void TestUpdateReply::cleanup()
{
    // If the window has already closed, the pointer is null and the delete does nothing.
    delete m_window;
}

// What the reader makes of a reply, within limits of 100 bytes besides the content and 20 of content.
void TestUpdateReply::reader_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("closed"); // the server closes the connection after it
    QTest::addColumn<ReaderState>("state");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("content");

    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    const ReaderState done = ReaderState::Done, reading = ReaderState::Reading;
    const ReaderState broken = ReaderState::Broken, tooLarge = ReaderState::TooLarge;
    // A head of exactly `bytes`, blank line included.
    auto head = [&](int bytes) { return ok + "X: " + QByteArray(bytes - ok.size() - 7, 'h') + "\r\n\r\n"; };

    QTest::newRow("length, connection left open")
        << ok + "Content-Length: 5\r\n\r\nhello" << false << done << 200 << QByteArray("hello");
    // Bytes past the declared length are not taken into the content.
    QTest::newRow("length, bytes after it")
        << ok + "Content-Length: 5\r\n\r\nhelloextra" << false << done << 200 << QByteArray("hello");
    QTest::newRow("no length, until closed")
        << QByteArray("HTTP/1.0 200 OK\r\n\r\nhello") << true << done << 200 << QByteArray("hello");
    // Without a length or a close, the reader cannot know the reply has ended, so it stays Reading
    // with what it has.
    QTest::newRow("no length, still open")
        << QByteArray("HTTP/1.0 200 OK\r\n\r\nhello") << false << reading << 200 << QByteArray("hello");
    QTest::newRow("chunks, extension and trailer")
        << chunked + "5;x=y\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: 1\r\n\r\n"
        << false << done << 200 << QByteArray("hello world");
    QTest::newRow("chunks win over a length")
        << ok + "Content-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\n\r\n"
        << false << done << 200 << QByteArray("hi");
    // Bare line feeds are taken as line ends, and the header name is matched regardless of case.
    QTest::newRow("bare line feeds, error status")
        << QByteArray("HTTP/1.1 404 Not Found\ncontent-length: 2\n\nno") << false << done << 404
        << QByteArray("no");
    QTest::newRow("status without a reason")
        << QByteArray("HTTP/1.1 302\r\nContent-Length: 0\r\n\r\n") << false << done << 302 << QByteArray();
    // The interim 100 reply is skipped, and the status comes from the final reply.
    QTest::newRow("interim reply first")
        << "HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nok" << false << done << 200
        << QByteArray("ok");
    QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << done << 204
                                << QByteArray();
    // ok is 17 bytes, so head(100) holds 76 'h' characters: 17 + 3 + 76 + 4 = 100, exactly the
    // limit. head(101) below goes one byte over.
    QTest::newRow("head at the limit") << head(100) << true << done << 200 << QByteArray();
    QTest::newRow("content at the limit")
        << ok + "\r\n" + QByteArray(20, 'c') << true << done << 200 << QByteArray(20, 'c');

    // The status line has been read in full, so the status stays 200 even though the reply is
    // Broken.
    QTest::newRow("closed before the head ends") << ok + "Content-Length: 5\r\n"
                                                 << true << broken << 200 << QByteArray();
    QTest::newRow("closed before the length")
        << ok + "Content-Length: 5\r\n\r\nhell" << true << broken << 200 << QByteArray();
    QTest::newRow("closed inside the chunks") << chunked + "5\r\nhello\r\n"
                                              << true << broken << 200 << QByteArray();
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n") << false << broken << 0 << QByteArray();
    QTest::newRow("nothing at all") << QByteArray() << true << broken << 0 << QByteArray();
    QTest::newRow("bad length") << ok + "Content-Length: 1x\r\n\r\n"
                                << false << broken << 200 << QByteArray();
    QTest::newRow("bad chunk size") << chunked + "zz\r\n" << false << broken << 200 << QByteArray();
    QTest::newRow("chunk longer than its size") << chunked + "2\r\nhix\r\n"
                                                << false << broken << 200 << QByteArray();

    QTest::newRow("head over the limit") << head(101) << true << tooLarge << 200 << QByteArray();
    // The line never ends, but it passes the 100-byte head limit, so the reader stops without
    // waiting for a close.
    QTest::newRow("line without end")
        << ok + QByteArray(200, 'h') << false << tooLarge << 200 << QByteArray();
    // The declared length alone is enough to reject the reply, before any content arrives.
    QTest::newRow("length over the limit") << ok + "Content-Length: 21\r\n\r\n"
                                           << false << tooLarge << 200 << QByteArray();
    QTest::newRow("content over the limit")
        << ok + "\r\n" + QByteArray(21, 'c') << true << tooLarge << 200 << QByteArray();
    // 0xf gives 15 bytes, and the announced 6 more would make 21, over the 20-byte content limit.
    QTest::newRow("chunks over the limit") << chunked + "f\r\n" + QByteArray(15, 'c') + "\r\n6\r\n"
                                           << false << tooLarge << 200 << QByteArray();
    // Chunk sizes and line ends count with the head: many small chunks cannot run on for ever.
    QTest::newRow("chunk framing over the limit")
        << chunked + QByteArray("1\r\nc\r\n").repeated(15) << false << tooLarge << 200 << QByteArray();
}

// In one piece, and a byte at a time: the same reply either way.
void TestUpdateReply::reader()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, closed);
    QFETCH(ReaderState, state);
    QFETCH(int, status);
    QFETCH(QByteArray, content);

    // Each pass uses a fresh reader. For the empty reply the inner loop never runs, so only
    // endOfStream reaches the reader.
    for (const qsizetype piece : {reply.size(), qsizetype(1)}) {
        HttpReplyReader reader(100, 20);
        // qMin trims the last piece, so the slice never runs past the end.
        for (qsizetype i = 0; i < reply.size(); i += piece)
            reader.read(QByteArrayView(reply).sliced(i, qMin(piece, reply.size() - i)));
        if (closed)
            reader.endOfStream();
        QCOMPARE(reader.state(), state);
        QCOMPARE(reader.status(), status);
        QCOMPARE(reader.content(), content);
    }
}

void TestUpdateReply::endlessReply_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("filler");
    QTest::addColumn<int>("everyMs");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QString>("message");

    // The expected texts come from the dialog itself, so the rows follow its wording.
    const QString tooLarge = UpdateCheckDialog::errorMessage(UpdateCheckDialog::tooLargeCode());
    const QString timedOut = UpdateCheckDialog::errorMessage(UpdateCheckDialog::timeoutCode());
    // A complete header line of 112 bytes, so the head keeps growing and never ends.
    const QByteArray filler = "X-Filler: " + QByteArray(100, 'a') + "\r\n";
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

    // Fast rows (everyMs 0) should hit a size limit long before the 10-second time limit.
    QTest::newRow("header lines without end")
        << QByteArray("HTTP/1.1 200 OK\r\n") << filler << 0 << 10000 << tooLarge;
    QTest::newRow("status line without end")
        << QByteArray("HTTP/1.1 200 OK") << QByteArray(100, 'a') << 0 << 10000 << tooLarge;
    QTest::newRow("chunk-size line without end") << chunked << QByteArray(100, '0') << 0 << 10000 << tooLarge;
    // Each piece is a complete chunk of 0x400 = 1024 bytes, so the content grows without end.
    QTest::newRow("chunks without end") << chunked << "400\r\n" + QByteArray(1024, 'x') + "\r\n"
                                        << 0 << 10000 << tooLarge;
    // Data arrives every 50 ms, yet the 400 ms limit still ends the check, so arriving data does
    // not reset it.
    QTest::newRow("header lines past the time limit")
        << QByteArray("HTTP/1.1 200 OK\r\n") << filler << 50 << 400 << timedOut;
    // Only 3 bytes every 50 ms toward 100,000, so the time limit comes long before the size limit.
    QTest::newRow("content past the time limit")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n") << QByteArray("<x>") << 50 << 400
        << timedOut;
    // The server keeps the connection open: the content's length ends the reply.
    const QByteArray current = "<CurrentVersion>" + Version::shortText().toUtf8() + "</CurrentVersion>";
    // The filler is empty, so the server sends only this head and content and then waits without
    // closing.
    QTest::newRow("whole reply on a connection left open")
        << "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(current.size()) + "\r\n\r\n" + current
        << QByteArray() << 0 << 10000
        << QStringLiteral("You are using the current version. No update is available.");
}

// The window ends with one message, and the program closes the connection.
void TestUpdateReply::endlessReply()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, filler);
    QFETCH(int, everyMs);
    QFETCH(int, timeoutMs);
    QFETCH(QString, message);

    // Built before the check starts, so the update address already points at it. It is destroyed
    // when the function returns.
    StreamingServer server(head, filler, everyMs);
    UpdateCheckDialog::timeoutMs = timeoutMs;
    m_window = UpdateCheckDialog::start();
    // The window closes itself once it has shown its message.
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 5000);
    // The program, not the server, has to close the connection.
    QTRY_VERIFY_WITH_TIMEOUT(server.closedByClient, 2000);
    QCOMPARE(m_desktop->messages, QStringList{message});
    // Only rows whose message begins "There was" expect a beep; the rest expect none.
    QCOMPARE(m_desktop->beeps, message.startsWith(QLatin1String("There was")) ? 1 : 0);
}

QTEST_MAIN(TestUpdateReply)
#include "test_updatereply.moc"
