/*
 * Reads an HTTP/1.x reply incrementally as a state machine. read() splits the incoming bytes into
 * lines for the status line, the headers, the chunk sizes and the trailers, and hands body bytes
 * straight to addContent(), bounded by m_remaining. lineEnded() moves from part to part line by
 * line. headEnded() picks how the body is framed once the blank line after the headers arrives,
 * and endOfStream() finishes a reply that is read until the connection closes. Head bytes and
 * content bytes are counted against separate limits. Every failure goes through fail(), which
 * records the final state and frees the buffers, so later reads are ignored.
 */
#include "update/HttpReplyReader.h"

#include <utility>

namespace {
// The value of the last header `name` (in any letter case), or nullptr when there is none.
const QByteArray* headerValue(const HttpReplyReader::Headers& headers, const char* name)
{
    for (qsizetype i = headers.size() - 1; i >= 0; --i) {
        if (headers.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            return &headers.at(i).second;
    }
    return nullptr;
}
} // namespace

HttpReplyReader::HttpReplyReader(qint64 maxHeadBytes, qint64 maxContentBytes)
    : m_maxHeadBytes(maxHeadBytes), m_maxContentBytes(maxContentBytes)
{
}

void HttpReplyReader::read(QByteArrayView bytes)
{
    while (m_state == State::Reading && !bytes.isEmpty()) {
        if (m_part == Part::Content || m_part == Part::ChunkData) {
            // With a known length, takes no more than what is left of it; with -1 it takes
            // everything. For example, with 10 bytes left and 25 bytes given, 10 go to the content
            // and the other 15 loop on to the next part.
            const qsizetype n =
                m_remaining < 0 ? bytes.size() : qsizetype(qMin<qint64>(m_remaining, bytes.size()));
            addContent(bytes.first(n));
            bytes = bytes.sliced(n);
            // Counts down only when a length is known. Reaching zero ends plain content, or moves
            // a chunk on to its closing CRLF line.
            if (m_remaining > 0 && (m_remaining -= n) == 0) {
                if (m_part == Part::Content)
                    m_state = State::Done;
                else
                    m_part = Part::ChunkEnd;
            }
            continue;
        }
        // Only the new bytes are searched, so that a long line costs no more than its length.
        const qsizetype newline = bytes.indexOf('\n');
        const qsizetype n = newline < 0 ? bytes.size() : newline + 1;
        // Every byte outside the content counts here, including chunk-size and trailer lines, so a
        // chunked reply cannot grow without bound through its framing.
        m_headBytes += n;
        if (m_headBytes > m_maxHeadBytes) {
            fail(State::TooLarge);
            return;
        }
        m_line += bytes.first(n);
        bytes = bytes.sliced(n);
        if (newline >= 0) {
            QByteArray line = std::exchange(m_line, QByteArray());
            // Both CRLF and bare LF line endings are accepted.
            line.chop(line.endsWith("\r\n") ? 2 : 1);
            lineEnded(line);
        }
    }
}

void HttpReplyReader::endOfStream()
{
    if (m_state != State::Reading)
        return;
    // Only a reply read until the connection closes ends properly here. A close in the middle of
    // the head, in the middle of a chunk, or before a declared length is reached is broken.
    if (m_part == Part::Content && m_remaining < 0)
        m_state = State::Done;
    else
        fail(State::Broken);
}

void HttpReplyReader::lineEnded(const QByteArray& line)
{
    switch (m_part) {
    case Part::StatusLine: {
        // "HTTP/1.1 200 OK"; the reason may be missing.
        const QList<QByteArray> fields = line.split(' ');
        const QByteArray code = fields.value(1);
        bool ok = false;
        m_status = code.toInt(&ok);
        if (!line.startsWith("HTTP/1.") || code.size() != 3 || !ok || m_status < 100)
            fail(State::Broken);
        else
            m_part = Part::Header;
        return;
    }
    case Part::Header: {
        if (line.isEmpty()) {
            headEnded();
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            m_headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        return;
    }
    case Part::ChunkSize: {
        // Hexadecimal digits, then perhaps ";" and extensions.
        const qsizetype semicolon = line.indexOf(';');
        bool ok = false;
        const qint64 size = (semicolon < 0 ? line : line.left(semicolon)).trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            fail(State::Broken);
        else if (size > m_maxContentBytes - m_content.size())
            fail(State::TooLarge);
        else if (size == 0)
            m_part = Part::Trailer;
        else {
            m_remaining = size;
            m_part = Part::ChunkData;
        }
        return;
    }
    case Part::ChunkEnd:
        if (line.isEmpty())
            m_part = Part::ChunkSize;
        else
            fail(State::Broken);
        return;
    // Trailer fields are read and dropped until the blank line that ends the reply.
    case Part::Trailer:
        if (line.isEmpty())
            m_state = State::Done;
        return;
    case Part::Content:
    case Part::ChunkData:
        return;
    }
}

void HttpReplyReader::headEnded()
{
    // An interim reply ("100 Continue", "103 Early Hints"): the real one follows.
    if (m_status < 200) {
        m_headers.clear();
        m_part = Part::StatusLine;
        return;
    }
    const QByteArray* coding = headerValue(m_headers, "Transfer-Encoding");
    // Only a coding that ends in "chunked" counts, such as "gzip, chunked"; it takes precedence
    // over Content-Length.
    if (coding && coding->toLower().endsWith("chunked")) {
        m_part = Part::ChunkSize;
        return;
    }
    if (const QByteArray* length = headerValue(m_headers, "Content-Length")) {
        bool ok = false;
        const qint64 size = length->toLongLong(&ok);
        if (!ok || size < 0)
            fail(State::Broken);
        else if (size > m_maxContentBytes)
            fail(State::TooLarge);
        else if (size == 0)
            m_state = State::Done;
        else {
            m_remaining = size;
            m_part = Part::Content;
        }
        return;
    }
    // Without a length these statuses carry no body, so the reply ends here instead of waiting for
    // the connection to close.
    if (m_status == 204 || m_status == 304) {
        m_state = State::Done;
        return;
    }
    // Otherwise the content runs until the connection closes, and endOfStream() then completes the
    // reply.
    m_remaining = -1;
    m_part = Part::Content;
}

void HttpReplyReader::addContent(QByteArrayView bytes)
{
    // Compared against the remaining room rather than as a sum, so the check itself cannot
    // overflow.
    if (bytes.size() > m_maxContentBytes - m_content.size())
        fail(State::TooLarge);
    else
        m_content += bytes;
}

void HttpReplyReader::fail(State state)
{
    m_state = state;
    m_line = QByteArray();
    m_content = QByteArray();
    m_headers.clear();
}
