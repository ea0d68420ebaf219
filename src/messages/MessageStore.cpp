#include "messages/MessageStore.h"

#include "base/Paths.h"
#include "base/TextFile.h"
#include "messages/DefaultList.h"
#include "messages/MessageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString MessageStore::filePath()
{
    return Paths::settingsFile(kFileName);
}

MessageStore::MessageStore(QObject* parent) : QObject(parent), m_model(new MessageTableModel(this))
{
    // An edit is written once the edits settle, so that a session that ends without closing the
    // maintenance window (the display gone) keeps it. The close rules still run at the window's
    // closing, and at the next start.
    m_editTimer.setSingleShot(true);
    m_editTimer.setInterval(kSettleMs);
    connect(&m_editTimer, &QTimer::timeout, this, [this] { writeFile(); });
    auto edited = [this] {
        m_tableFromFile = false;
        m_editTimer.start(); // restarts the countdown
    };
    connect(m_model, &QAbstractItemModel::dataChanged, this, edited);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, edited);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, edited);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, edited);
    connect(m_model, &QAbstractItemModel::modelReset, this, edited);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, edited);
}

void MessageStore::load(const Tell& tell)
{
    m_loaded = true;
    QByteArray bytes;
    QString error;
    // The old table goes first, so that it and the file's are never held together.
    m_model->clear();
    if (!QFileInfo::exists(filePath())) {
        useDefaultList();
        save(tell);
    } else if (!TextFile::readFile(filePath(), kMaxFileBytes, bytes, &error)) {
        m_fileUnreadable = true;
        useDefaultList();
        if (!m_readFailureReported) {
            m_readFailureReported = true;
            tellUser(tell, QStringLiteral(
                               "The messages could not be read from \"%1\": %2. The default messages are "
                               "used for now, and that file will not be changed.")
                               .arg(QDir::toNativeSeparators(filePath()), error));
        }
    } else {
        m_fileUnreadable = false;
        TextFile::Encoding encoding = TextFile::Encoding::Utf8;
        m_model->setRows(MessageFile::rowsFromFile(bytes, &encoding));
        bytes = QByteArray();
        m_tableFromFile = m_model->rowCount() > 0;
        m_editTimer.stop(); // before the box: its event loop runs the timers
        if (encoding != TextFile::Encoding::Utf8 && !m_encodingReported) {
            m_encodingReported = true;
            const QString path = Paths::forUser(filePath());
            const QString read =
                encoding == TextFile::Encoding::Windows1252
                    ? QStringLiteral("The messages in \"%1\" were not UTF-8 text, so they were read as "
                                     "Windows-1252 text.")
                    : QStringLiteral("The messages in \"%1\" were UTF-16 text.");
            tellUser(tell, read.arg(path) + QStringLiteral(" They are saved as UTF-8."));
        }
    }
    m_editTimer.stop(); // what the file holds needs no writing
}

void MessageStore::reload(const Tell& tell)
{
    if (!m_loaded || QFileInfo::exists(filePath()))
        load(tell);
}

void MessageStore::save(const Tell& tell)
{
    writeFile(tell);
    m_flashTexts = m_model->checkedTexts();
    emit flashTextsChanged();
}

void MessageStore::writeFile(const Tell& tell)
{
    m_editTimer.stop();
    // Written whole to a temporary file and renamed over the old one, so a crash or a full disk
    // never leaves the user without a message file.
    QString error;
    if (m_fileUnreadable) {
        // Keep the user's file for when it can be read again.
    } else if (TextFile::writeLines(
                   filePath(), m_model->rowCount(), [this](qsizetype i) { return m_model->fileLine(int(i)); },
                   &error)) {
        m_saveFailureReported = false;
    } else if (!m_saveFailureReported) {
        m_saveFailureReported = true;
        QString text = QStringLiteral("The messages could not be saved to \"%1\": %2.")
                           .arg(Paths::forUser(filePath()), Paths::settingsWriteError(filePath(), error));
        if (QFileInfo(filePath()).isFile())
            text += QStringLiteral(" The previous file was kept.");
        tellUser(tell, text);
    }
}

void MessageStore::applyCloseRules(const Tell& tell)
{
    if (MessageFile::closeFix(counts()) == MessageFile::CloseFix::CheckFirstMessage) {
        tellUser(
            tell,
            QStringLiteral(
                "You must have at least one checked message!  I will check the first message in the list!"));
        m_model->setState(MessageFile::firstMessage(m_model->rows()), RowState::Checked);
    }
    if (MessageFile::closeFix(counts()) == MessageFile::CloseFix::UseDefaultList) {
        QString text = QStringLiteral("There are no messages.  I am using the default messages.");
        // Rows without a message (no tab, only categories) are still the user's: the file that held
        // them is kept, or, when no copy can be made, left as it is for this run.
        if (m_tableFromFile && !m_fileUnreadable && QFileInfo(filePath()).isFile()) {
            const QString kept = keptFilePath();
            if (!kept.isEmpty() && QFile::copy(filePath(), kept)) {
                text += QStringLiteral("  Your message file was kept as \"%1\".").arg(Paths::forUser(kept));
            } else {
                m_fileUnreadable = true;
                text +=
                    QStringLiteral("  Your message file \"%1\" could not be copied, so it is left as it is.")
                        .arg(Paths::forUser(filePath()));
            }
        }
        useDefaultList();
        tellUser(tell, text);
    }
}

void MessageStore::tellUser(const Tell& tell, const QString& text)
{
    if (tell)
        tell(text);
    else
        emit notice(text);
}

QString MessageStore::keptFilePath()
{
    const QFileInfo file(filePath());
    const QDir folder = file.dir();
    for (int i = 1; i < 1000; ++i) {
        const QString name = file.completeBaseName() +
                             (i == 1 ? QStringLiteral("-kept") : QStringLiteral("-kept-%1").arg(i)) +
                             QLatin1Char('.') + file.suffix();
        const QFileInfo candidate(folder.filePath(name));
        if (!candidate.exists() && !candidate.isSymLink())
            return candidate.filePath();
    }
    return {};
}

void MessageStore::useDefaultList()
{
    m_model->setRows(MessageFile::rowsFromTextLines(defaultMessageList()));
}

bool MessageStore::loadTextFile(const QString& path, QString* error, TextFile::Encoding* encoding)
{
    QByteArray bytes;
    if (!TextFile::readFile(path, kMaxFileBytes, bytes, error))
        return false;
    m_model->setRows(MessageFile::rowsFromTextFile(bytes, encoding));
    return true;
}

bool MessageStore::exportTextFile(const QString& path) const
{
    return TextFile::writeLines(path, m_model->texts());
}
