// The update check's reply as it comes off the connection.
#include "update/HttpReplyReader.h"

#include <QtTest>

using ReaderState = HttpReplyReader::State;
Q_DECLARE_METATYPE(ReaderState)

class TestUpdateReply : public QObject {
    Q_OBJECT
private slots:
    void reader_data();
    void reader();
};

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
    QTest::newRow("length, bytes after it")
        << ok + "Content-Length: 5\r\n\r\nhelloextra" << false << done << 200 << QByteArray("hello");
    QTest::newRow("no length, until closed")
        << QByteArray("HTTP/1.0 200 OK\r\n\r\nhello") << true << done << 200 << QByteArray("hello");
    QTest::newRow("no length, still open")
        << QByteArray("HTTP/1.0 200 OK\r\n\r\nhello") << false << reading << 200 << QByteArray("hello");
    QTest::newRow("chunks, extension and trailer")
        << chunked + "5;x=y\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: 1\r\n\r\n"
        << false << done << 200 << QByteArray("hello world");
    QTest::newRow("chunks win over a length")
        << ok + "Content-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\n\r\n"
        << false << done << 200 << QByteArray("hi");
    QTest::newRow("bare line feeds, error status")
        << QByteArray("HTTP/1.1 404 Not Found\ncontent-length: 2\n\nno") << false << done << 404
        << QByteArray("no");
    QTest::newRow("status without a reason")
        << QByteArray("HTTP/1.1 302\r\nContent-Length: 0\r\n\r\n") << false << done << 302 << QByteArray();
    QTest::newRow("interim reply first")
        << "HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nok" << false << done << 200
        << QByteArray("ok");
    QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << done << 204
                                << QByteArray();
    QTest::newRow("head at the limit") << head(100) << true << done << 200 << QByteArray();
    QTest::newRow("content at the limit")
        << ok + "\r\n" + QByteArray(20, 'c') << true << done << 200 << QByteArray(20, 'c');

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
    QTest::newRow("line without end")
        << ok + QByteArray(200, 'h') << false << tooLarge << 200 << QByteArray();
    QTest::newRow("length over the limit") << ok + "Content-Length: 21\r\n\r\n"
                                           << false << tooLarge << 200 << QByteArray();
    QTest::newRow("content over the limit")
        << ok + "\r\n" + QByteArray(21, 'c') << true << tooLarge << 200 << QByteArray();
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

    for (const qsizetype piece : {reply.size(), qsizetype(1)}) {
        HttpReplyReader reader(100, 20);
        for (qsizetype i = 0; i < reply.size(); i += piece)
            reader.read(QByteArrayView(reply).sliced(i, qMin(piece, reply.size() - i)));
        if (closed)
            reader.endOfStream();
        QCOMPARE(reader.state(), state);
        QCOMPARE(reader.status(), status);
        QCOMPARE(reader.content(), content);
    }
}

QTEST_GUILESS_MAIN(TestUpdateReply)
#include "test_updatereply.moc"
