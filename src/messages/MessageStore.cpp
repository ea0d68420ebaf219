#include "messages/MessageStore.h"

#include "base/Paths.h"
#include "base/TextFile.h"
#include "base/Timer.h"
#include "desktop/Desktop.h"
#include "messages/DefaultList.h"
#include "messages/MessageFile.h"

#include <QDir>
#include <QFileInfo>

QString MessageStore::filePath()
{
    return Paths::settingsFile(kFileName);
}

MessageStore::MessageStore(QObject* parent)
    : QObject(parent), m_model(new MessageTableModel(this)),
      m_editTimer(new Timer(this, Timer::Off, kSettleMs))
{
    // An edit is written once the edits settle, so that a session that ends without closing the
    // maintenance window (the display gone) keeps it. The close rules still run at the window's
    // closing, and at the next start.
    m_editTimer->action = [this] { writeFile(); };
    auto edited = [this] { m_editTimer->setMode(Timer::Once); };
    connect(m_model, &QAbstractItemModel::dataChanged, this, edited);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, edited);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, edited);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, edited);
    connect(m_model, &QAbstractItemModel::modelReset, this, edited);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, edited);
}

void MessageStore::load(QWidget* dialogParent)
{
    QByteArray bytes;
    QString error;
    // The old table goes first, so that it and the file's are never held together.
    m_model->clear();
    if (!QFileInfo::exists(filePath())) {
        useDefaultList();
        save(dialogParent);
    } else if (!TextFile::readFile(filePath(), kMaxFileBytes, bytes, &error)) {
        m_fileUnreadable = true;
        useDefaultList();
        if (!m_readFailureReported) {
            m_readFailureReported = true;
            Desktop::instance().messageBox(
                QStringLiteral("The messages could not be read from \"%1\": %2. The default messages are "
                               "used for now, and that file will not be changed.")
                    .arg(QDir::toNativeSeparators(filePath()), error),
                dialogParent);
        }
    } else {
        m_fileUnreadable = false;
        m_model->setRows(MessageFile::rowsFromFile(bytes));
    }
    m_editTimer->setMode(Timer::Off); // what the file holds needs no writing
}

void MessageStore::save(QWidget* dialogParent)
{
    writeFile(dialogParent);
    m_flashTexts = m_model->checkedTexts();
    emit flashTextsChanged();
}

void MessageStore::writeFile(QWidget* dialogParent)
{
    m_editTimer->setMode(Timer::Off);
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
        Desktop::instance().messageBox(text, dialogParent);
    }
}

void MessageStore::applyCloseRules(QWidget* dialogParent)
{
    if (MessageFile::closeFix(counts()) == MessageFile::CloseFix::CheckFirstMessage) {
        Desktop::instance().messageBox(
            QStringLiteral(
                "You must have at least one checked message!  I will check the first message in the list!"),
            dialogParent);
        m_model->setState(MessageFile::firstMessage(m_model->rows()), RowState::Checked);
    }
    if (MessageFile::closeFix(counts()) == MessageFile::CloseFix::UseDefaultList) {
        useDefaultList();
        Desktop::instance().messageBox(
            QStringLiteral("There are no messages.  I am using the default messages."), dialogParent);
    }
}

void MessageStore::useDefaultList()
{
    m_model->setRows(MessageFile::rowsFromTextLines(defaultMessageList()));
}

bool MessageStore::loadTextFile(const QString& path, QString* error)
{
    QByteArray bytes;
    if (!TextFile::readFile(path, kMaxFileBytes, bytes, error))
        return false;
    m_model->setRows(MessageFile::rowsFromTextFile(bytes));
    return true;
}

bool MessageStore::exportTextFile(const QString& path) const
{
    return TextFile::writeLines(path, m_model->texts());
}
