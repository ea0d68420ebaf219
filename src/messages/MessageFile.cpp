/*
 * Turns message-file lines, text-file lines or raw file bytes into table rows, and decides which
 * repair closing the table needs. Each public reader picks a line parser, fromFileLine or
 * fromTextLine, and passes it to one of the two rowsOf helpers.
 */
#include "messages/MessageFile.h"

#include "base/TextFile.h"

namespace MessageFile {

namespace {
std::vector<MessageRow> rowsOf(const QStringList& lines, MessageRow (*read)(const QString&))
{
    std::vector<MessageRow> rows;
    rows.reserve(size_t(lines.size()));
    for (const QString& line : lines)
        rows.push_back(read(line));
    return rows;
}

// Reserves room for the line count first, then decodes and parses one line at a time through
// forEachLine. The encoding that was used is stored only when the caller passed a pointer for it.
std::vector<MessageRow> rowsOf(QByteArrayView bytes, MessageRow (*read)(const QString&),
                               TextFile::Encoding* encoding)
{
    std::vector<MessageRow> rows;
    rows.reserve(size_t(TextFile::lineCount(bytes)));
    const TextFile::Encoding used =
        TextFile::forEachLine(bytes, [&rows, read](QString&& line) { rows.push_back(read(line)); });
    if (encoding)
        *encoding = used;
    return rows;
}
} // namespace

std::vector<MessageRow> rowsFromFileLines(const QStringList& lines)
{
    return rowsOf(lines, &MessageRow::fromFileLine);
}

std::vector<MessageRow> rowsFromTextLines(const QStringList& lines)
{
    return rowsOf(lines, &MessageRow::fromTextLine);
}

std::vector<MessageRow> rowsFromFile(QByteArrayView bytes, TextFile::Encoding* encoding)
{
    return rowsOf(bytes, &MessageRow::fromFileLine, encoding);
}

std::vector<MessageRow> rowsFromTextFile(QByteArrayView bytes, TextFile::Encoding* encoding)
{
    return rowsOf(bytes, &MessageRow::fromTextLine, encoding);
}

// The empty test comes first. A table of categories only has 0 messages and 0 checked, and it gets
// UseDefaultList, not CheckFirstMessage.
CloseFix closeFix(const MessageCounts& counts)
{
    if (counts.messages == 0)
        return CloseFix::UseDefaultList;
    if (counts.checked == 0)
        return CloseFix::CheckFirstMessage;
    return CloseFix::None;
}

// Skips category and Other rows, because only Checked or Unchecked rows have a check box. It
// returns -1 when the table has no message row.
int firstMessage(const std::vector<MessageRow>& rows)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].hasCheckBox())
            return int(i);
    return -1;
}

} // namespace MessageFile
