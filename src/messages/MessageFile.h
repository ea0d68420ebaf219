#pragma once

#include "base/TextFile.h"
#include "messages/MessageTableModel.h"

#include <QStringList>
#include <vector>

// The rules of the message table and its files, free of any window.
namespace MessageFile {

// The rows of the message file's lines (text, tab, code).
std::vector<MessageRow> rowsFromFileLines(const QStringList& lines);
// The rows of a message text file's lines: each line a text, a "*" line a category.
std::vector<MessageRow> rowsFromTextLines(const QStringList& lines);
// The same straight from a file's bytes, one line at a time: the file's lines are never all held
// beside the rows. `encoding`, when given, says how the bytes were read.
std::vector<MessageRow> rowsFromFile(QByteArrayView bytes, TextFile::Encoding* encoding = nullptr);
std::vector<MessageRow> rowsFromTextFile(QByteArrayView bytes, TextFile::Encoding* encoding = nullptr);

// What closing the table must repair first: a table with no message takes the default list; one
// with messages but none checked gets its first message checked.
enum class CloseFix { None, CheckFirstMessage, UseDefaultList };
CloseFix closeFix(const MessageCounts& counts);
// The first row with a check box, or -1.
int firstMessage(const std::vector<MessageRow>& rows);

} // namespace MessageFile
