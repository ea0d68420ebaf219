#include "support/FuzzTargets.h"

#include "base/TextFile.h"
#include "messages/MessageTableModel.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "update/UpdateDocument.h"

#include <QByteArray>
#include <cstdlib>

namespace {
QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// The settings as the program uses them: yes/no values by their meaning.
Settings readSettings(const QByteArray& bytes)
{
    Settings settings;
    settings.apply(parseSettingLines(TextFile::splitLines(bytes)));
    settings.reverseMode = trueOrFalse(isTrue(settings.reverseMode));
    return settings;
}
} // namespace

namespace FuzzTargets {
void prefsFile(const uint8_t* data, size_t size)
{
    const Settings read = readSettings(bytes(data, size));
    // What was read, written as the program writes it and read again, gives the same settings: a
    // value that broke a line, ended the file or lost part of itself would change them.
    const QStringList lines = read.fileLines();
    check(lines.size() == 12);
    const QByteArray written = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    check(parseSettingLines(TextFile::splitLines(written)).size() == 12);
    check(readSettings(written) == read);
}

void messageFile(const uint8_t* data, size_t size)
{
    const QStringList lines = TextFile::splitLines(bytes(data, size));
    std::vector<MessageRow> rows;
    for (const QString& line : lines) {
        check(!line.isEmpty() && !line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')));
        rows.push_back(MessageRow::fromFileLine(line));
    }
    MessageTableModel model;
    model.setRows(rows);
    const MessageCounts counts = model.counts();
    check(counts.checked <= counts.messages && counts.messages + counts.categories <= qint64(rows.size()));
    // Whatever was read is written so that it reads back the same.
    const QStringList written = model.fileLines();
    check(written.size() == qsizetype(rows.size()));
    for (qsizetype i = 0; i < written.size(); ++i)
        check(MessageRow::fromFileLine(written[i]) == rows[size_t(i)]);
}

void messageTextFile(const uint8_t* data, size_t size)
{
    for (const QString& line : TextFile::splitLines(bytes(data, size))) {
        const MessageRow row = MessageRow::fromTextLine(line);
        check(row.text == line);
        check(row.hasCheckBox() != row.highlight);
    }
}

void updateDocument(const uint8_t* data, size_t size)
{
    const QString document = QString::fromUtf8(bytes(data, size));
    for (const char* tag : {"Version", "Free", "Description"}) {
        const QString value = UpdateDocument::returnValue(document, QLatin1String(tag));
        check(value.size() <= document.size());
    }
    const QString version = UpdateDocument::returnValue(document, QStringLiteral("Version"));
    UpdateDocument::isCurrent(version, 1, 0, 0);
    UpdateDocument::isFree(UpdateDocument::returnValue(document, QStringLiteral("Free")));
    UpdateDocument::leadingNumber(document.left(64));
}

} // namespace FuzzTargets
