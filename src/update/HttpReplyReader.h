#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

// One HTTP/1.x reply as it comes off the connection, read piece by piece within two limits: one for
// what comes before and around the content (status line, header lines, chunk sizes, trailers), one
// for the content. However a server sends, the reader holds no more than that.
class HttpReplyReader {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    enum class State { Reading, Done, TooLarge, Broken };

    HttpReplyReader(qint64 maxHeadBytes, qint64 maxContentBytes);

    // The next bytes from the connection; ignored once the reply has ended.
    void read(QByteArrayView bytes);
    // The server has closed the connection: the end of a reply without a length, or a broken one.
    void endOfStream();

    State state() const { return m_state; }
    int status() const { return m_status; }
    const Headers& headers() const { return m_headers; }
    const QByteArray& content() const { return m_content; }

private:
    enum class Part { StatusLine, Header, Content, ChunkSize, ChunkData, ChunkEnd, Trailer };

    void lineEnded(const QByteArray& line);
    void headEnded();
    void addContent(QByteArrayView bytes);
    void fail(State state); // and lets go of what was read

    const qint64 m_maxHeadBytes;
    const qint64 m_maxContentBytes;
    State m_state = State::Reading;
    Part m_part = Part::StatusLine;
    qint64 m_headBytes = 0;
    qint64 m_remaining = -1; // of the content or the chunk; -1: until the connection closes
    QByteArray m_line;       // the line read so far
    int m_status = 0;
    Headers m_headers;
    QByteArray m_content;
};
