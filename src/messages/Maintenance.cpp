/*
 * The message maintenance window: a table view over a MessageTableModel, three count labels, and a
 * hidden list widget holding the default messages. Opening empties the table and reloads it from
 * the message file; on a first run, with no file yet, it fills the table from the hidden list and
 * writes it out at once. Saving writes the file lines, then copies the checked texts and the
 * checked count into Window1's panel. Closing repairs the table first, then saves and puts the
 * flash timer into Multiple mode. MakeACount refreshes the labels after each change of the table.
 */
#include "messages/Maintenance.h"

#include "flash/Window1.h"
#include "messages/DefaultList.h"
#include "platform/Desktop.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <QDir>

namespace {
// One report per run of a message file that cannot be written, however often saving is tried.
bool s_saveFailureReported = false;
} // namespace

Maintenance* Maintenance::instance()
{
    return Instance<Maintenance>::get();
}

Maintenance* Maintenance::existing()
{
    return Instance<Maintenance>::existing();
}

QString Maintenance::filePath()
{
    return Paths::preferencesFile(kFileName);
}

// The hidden list is filled here so that UseDefaultList_Action can rebuild rows from it later. It
// sits at x 330, beyond the 320-pixel width the window is resized to, so it lies outside the
// visible area.
Maintenance::Maintenance() : InstanceWindow(nullptr, Qt::Window | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Message Maintenance"));
    m_model = new MessageTableModel(this);
    Wordwell = new QTableView(this);
    Wordwell->setModel(m_model);
    Wordwell->setGeometry(18, 16, 282, 178);
    NumWords = new QLabel(this);
    NumWords->setGeometry(228, 205, 72, 20);
    TotalWords = new QLabel(this);
    TotalWords->setGeometry(228, 230, 72, 20);
    NumCategories = new QLabel(this);
    NumCategories->setGeometry(228, 255, 72, 20);
    Wordwell2 = new QListWidget(this);
    Wordwell2->setGeometry(330, 16, 200, 100);
    Wordwell2->addItems(defaultMessageList());
    resize(kWidth, kHeight);
}

// Moves the window without resizing it, keeping its current width and height.
void Maintenance::moveClientTo(int left, int top)
{
    setGeometry(left, top, width(), height());
}

// The table is emptied before getPlistDictionary fills it again, from the file or from the default
// list.
void Maintenance::Event_Open()
{
    m_model->clear();
    getPlistDictionary();
}

void Maintenance::getPlistDictionary()
{
    QStringList lines;
    // No file yet: the default rows are installed and written straight away, and that save also
    // fills Window1's suggestions.
    if (!QFileInfo::exists(filePath())) {
        UseDefaultList_Action();
        savePlistDictionary();
    } else {
        m_model->clear();
        // A file that exists but cannot be read leaves the table empty; the close rules repair it.
        TextFile::readLines(filePath(), lines);
        // One row per line, each parsed by fromFileLine as text, tab and code, then put into the
        // model with a single reset.
        std::vector<MessageRow> rows;
        rows.reserve(size_t(lines.size()));
        for (const QString& line : std::as_const(lines))
            rows.push_back(MessageRow::fromFileLine(line));
        m_model->setRows(std::move(rows));
    }
    // Runs on both branches, so the labels always match the table as loaded.
    MakeACount();
}

void Maintenance::savePlistDictionary()
{
    // Written whole to a temporary file and renamed over the old one, so a crash or a full disk
    // never leaves the user without a message file.
    QString error;
    // A success clears the flag, so a later failure is reported again. For example: fail (one
    // box), fail (no box), succeed, fail (a second box).
    if (TextFile::writeLines(filePath(), m_model->fileLines(), &error)) {
        s_saveFailureReported = false;
    } else if (!s_saveFailureReported) {
        s_saveFailureReported = true;
        Desktop::instance().messageBox(QStringLiteral("The messages could not be saved to \"%1\": %2. "
                                                      "The previous file was kept.")
                                           .arg(QDir::toNativeSeparators(filePath()), error),
                                       this);
    }

    // The panel is updated whether or not the write succeeded, so it shows the table in memory.
    Window1* panel = Window1::instance();
    panel->Suggestions->clear();
    panel->Suggestions->addItems(m_model->checkedTexts());
    // The count is refreshed first so that the panel copies the current number of checked
    // messages, not an older one.
    MakeACount();
    panel->NumWords->setText(NumWords->text());
}

// The labels show, in order, the checked messages, all rows with a check box, and the rows whose
// state is Category.
void Maintenance::MakeACount()
{
    const MessageCounts c = m_model->counts();
    NumWords->setText(formatCount(c.checked));
    TotalWords->setText(formatCount(c.messages));
    NumCategories->setText(formatCount(c.categories));
}

// Lines starting with "*" become highlighted categories; every other line becomes a checked
// message.
void Maintenance::UseDefaultList_Action()
{
    std::vector<MessageRow> rows;
    for (int i = 0; i < Wordwell2->count(); ++i)
        rows.push_back(MessageRow::fromTextLine(Wordwell2->item(i)->text()));
    m_model->setRows(std::move(rows));
    MakeACount();
    update();
}

// The "none checked" repair runs before the "no messages" test. A table of three unchecked
// messages gets its first check-box row set to "1", which makes the checked count 1. A table
// holding only categories has 0 messages and falls through to the default list.
void Maintenance::Event_Close()
{
    MessageCounts c = m_model->counts();
    if (c.messages > 0 && c.checked == 0) {
        Desktop::instance().messageBox(
            QStringLiteral("You must have at least one checked message!  I will check the first message in the list!"),
            this);
        for (int i = 0; i < m_model->rowCount(); ++i) {
            if (m_model->row(i).hasCheckBox) {
                m_model->setCode(i, QStringLiteral("1"));
                break;
            }
        }
        MakeACount();
        // The counts are taken again so that the empty-table test below sees the table after the
        // repair.
        c = m_model->counts();
    }
    if (c.messages == 0) {
        UseDefaultList_Action();
        Desktop::instance().messageBox(QStringLiteral("There are no messages.  I am using the default messages."),
                                       this);
    }
    // The save runs on every close, so the file and Window1 always receive the repaired table.
    savePlistDictionary();
    Window1::instance()->FlashTimer->setMode(Timer::Multiple);
}
