#pragma once

#include "base/TextFile.h"
#include "messages/MessageTableModel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

// The user's messages: the table the maintenance window edits, its file, the rules that keep it
// usable, and the texts the flashes show. Owned by the application. What the user must be told (a
// failure, a repair) goes to the caller's `tell`, or without one to `notice`; the store shows
// nothing itself.
class MessageStore : public QObject {
    Q_OBJECT
public:
    static inline const QString kFileName = QStringLiteral("glimmerlinem1.txt");
    // How long after the last edit of the table it is written.
    static constexpr int kSettleMs = 1000;
    static QString filePath();
    // The most the message file, or a text file loaded into the table, may hold. A user's list is a
    // few hundred lines, well under a megabyte; this leaves room for a hundred thousand messages and
    // keeps a wrong file (a disk image, a log) from taking the memory.
    static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

    // Tells the user `text`, at once: the store goes on when it returns.
    using Tell = std::function<void(const QString& text)>;

    explicit MessageStore(QObject* parent = nullptr);

    MessageTableModel* model() const { return m_model; }
    int rowCount() const { return m_model->rowCount(); }
    MessageCounts counts() const { return m_model->counts(); }

    // Reads the message file into the table. No file yet: the default list, saved at once. A file
    // that cannot be read (or is no regular file, or is above kMaxFileBytes): the default list, said
    // once per run, and that file is never written over in this run.
    // A file read as Windows-1252 or UTF-16 is said once per run, and saved as UTF-8.
    void load(const Tell& tell = {});
    // The same once the table was loaded: a file gone meanwhile (its folder removed) is no first run,
    // so the table stays as it is, for the next save to write back.
    void reload(const Tell& tell = {});
    // Writes the table to its file, whole or not at all (a failure is said once, until a write
    // succeeds), and publishes the checked texts for flashing, written or not.
    void save(const Tell& tell = {});
    // Only the writing: an edit's, a moment after the edits settle.
    void writeFile(const Tell& tell = {});
    const QTimer& editTimer() const { return m_editTimer; }
    // What closing the table repairs, each told: a table with messages but none
    // checked gets its first message checked; a table without messages takes the default list. The
    // file the table was read from, when it held rows, is first copied beside itself (keptFilePath).
    void applyCloseRules(const Tell& tell = {});

    void useDefaultList();
    void clear() { m_model->clear(); }
    // Replaces the table with a text file's lines, each a checked message or a "*" category.
    // False, and the table kept, when the file cannot be read; `error` says why. `encoding`, when
    // given, says how the file was read.
    bool loadTextFile(const QString& path, QString* error = nullptr, TextFile::Encoding* encoding = nullptr);
    // Writes the rows' texts, one a line, replacing `path` whole or not at all.
    bool exportTextFile(const QString& path) const;

    // The checked messages' texts as last saved, in table order: what the flashes show.
    const QStringList& flashTexts() const { return m_flashTexts; }

signals:
    void flashTextsChanged();
    // What a call without a `tell` of its own, or the settled edits' writing, has to tell the user.
    void notice(const QString& text);

private:
    void tellUser(const Tell& tell, const QString& text);
    // A free name beside the message file for a copy of it: "glimmerlinem1-kept.txt", then
    // "glimmerlinem1-kept-2.txt" and on.
    static QString keptFilePath();
    MessageTableModel* m_model;
    QTimer m_editTimer;
    QStringList m_flashTexts;
    bool m_saveFailureReported = false;
    // The file exists but could not be read (or its rows, without a message, could not be copied
    // aside): the table holds the default list, not the user's messages, so saving must keep that
    // file for when it can be read again.
    bool m_fileUnreadable = false;
    bool m_readFailureReported = false;
    bool m_encodingReported = false;
    bool m_loaded = false;
    // The table is the file's rows as read, unedited since: the default list must not replace them
    // without a copy.
    bool m_tableFromFile = false;
};
