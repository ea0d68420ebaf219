#include "ui/MessageEditor.h"

#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/TextFile.h"
#include "desktop/Desktop.h"
#include "desktop/Placement.h"
#include "messages/DefaultList.h"
#include "messages/MessageFile.h"
#include "ui/Controls.h"
#include "ui/MainMenu.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPersistentModelIndex>
#include <limits>

namespace {
// One report per run of a message file that cannot be written, however often saving is tried.
bool s_saveFailureReported = false;
// A message file that exists but cannot be read is never saved over: the table in memory is the
// default list, not the user's messages.
bool s_fileUnreadable = false;
bool s_readFailureReported = false;

QFont boldFont(const QWidget* w)
{
    QFont f = w->font();
    f.setBold(true);
    return f;
}
} // namespace

MessageEditor* MessageEditor::instance()
{
    return Instance<MessageEditor>::get();
}

MessageEditor* MessageEditor::existing()
{
    return Instance<MessageEditor>::existing();
}

QString MessageEditor::filePath()
{
    return Paths::preferencesFile(kFileName);
}

void MessageEditor::resetRunState()
{
    s_saveFailureReported = false;
    s_fileUnreadable = false;
    s_readFailureReported = false;
}

MessageEditor::MessageEditor()
    : InstanceWindow(nullptr,
                     Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Message Maintenance"));
    body = new QWidget(this);
    QWidget* b = body;
    const QFont bold = boldFont(this);

    m_model = new MessageTableModel(this);
    Wordwell = Controls::create<MessageListView>(b, {"Wordwell", QRect(18, 16, 282, 178), {}, "Messages"});
    WordwellDelegate = new MessageItemDelegate(Wordwell);
    Wordwell->setItemDelegate(WordwellDelegate);
    Wordwell->setModel(m_model);

    // Each control once: its layout name, place at the initial height, caption and what a screen
    // reader hears. Everything below the list keeps its distance from the bottom edge.
    auto below = [&](QWidget* control) {
        control->setFont(bold);
        m_bottomControls.emplace_back(control, control->geometry());
    };
    auto label = [&](const Controls::Spec& control) {
        auto* l = Controls::create<QLabel>(b, control);
        below(l);
        return l;
    };
    auto button = [&](const Controls::Spec& control) {
        auto* p = Controls::create<QPushButton>(b, control);
        p->setAutoDefault(false);
        below(p);
        return p;
    };
    StaticText1 = label({"StaticText1", QRect(18, 205, 204, 20), "Number of Checked Messages:"});
    NumWords = label({"NumWords", QRect(228, 205, 72, 20)});
    StaticText3 = label({"StaticText3", QRect(18, 230, 145, 20), "Number of Messages:"});
    TotalWords = label({"TotalWords", QRect(228, 230, 72, 20)});
    StaticText4 = label({"StaticText4", QRect(18, 255, 152, 20), "Number of Categories:"});
    NumCategories = label({"NumCategories", QRect(228, 255, 72, 20)});
    StaticText2 = label({"StaticText2", QRect(18, 294, 262, 20), "New Row"});
    StaticText2->setAlignment(Qt::AlignCenter);

    NewWord = Controls::create<QLineEdit>(b, {"NewWord", QRect(18, 315, 282, 22), {}, StaticText2->text()});
    NewWord->setMaxLength(std::numeric_limits<int>::max());
    Controls::keepOnOneLine(NewWord, true);
    m_bottomControls.emplace_back(NewWord, NewWord->geometry());

    AddWord = button({"AddWord", QRect(18, 359, 125, 20), "Add Row"});
    DeleteWord = button({"DeleteWord", QRect(175, 359, 125, 20), "Delete Row"});
    Separator1 = Controls::create<QFrame>(b, {"Separator1", QRect(22, 391, 271, 10)});
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    m_bottomControls.emplace_back(Separator1, Separator1->geometry());
    AddFile = button({"AddFile", QRect(38, 418, 80, 20), "Load File"});
    SaveFile = button({"SaveFile", QRect(200, 418, 80, 20), "Save File"});
    ClearTable = button({"ClearTable", QRect(18, 458, 125, 20), "Clear Table"});
    UseDefaultList = button({"UseDefaultList", QRect(175, 458, 125, 20), "Use Default List"});

    // The default list, never seen.
    Wordwell2 = Controls::create<QListWidget>(b, {"Wordwell2", QRect(330, 16, 200, 100), {}, {}, {}, true});
    Wordwell2->addItems(defaultMessageList());
    Wordwell2->hide();

    Wordwell_Open();
    WordwellDelegate->CellBackgroundPaint = [this](QPainter* g, int row, int column, const QRect& cell) {
        Wordwell_CellBackgroundPaint(g, row, column, cell);
    };
    connect(m_model, &MessageTableModel::cellAction, this, &MessageEditor::Wordwell_CellAction);
    Wordwell->DoubleClick = [this] { Wordwell_DoubleClick(); };
    Wordwell->DragRow = [this](int, int) { Wordwell_DragRow(); };
    connect(NewWord, &QLineEdit::textChanged, this, [this] { NewWord_TextChange(); });
    connect(AddWord, &QPushButton::clicked, this, [this] { AddWord_Action(); });
    connect(DeleteWord, &QPushButton::clicked, this, [this] { DeleteWord_Action(); });
    connect(AddFile, &QPushButton::clicked, this, [this] { AddFile_Action(); });
    connect(SaveFile, &QPushButton::clicked, this, [this] { SaveFile_Action(); });
    connect(ClearTable, &QPushButton::clicked, this, [this] { ClearTable_Action(); });
    connect(UseDefaultList, &QPushButton::clicked, this, [this] { UseDefaultList_Action(); });

    NewWord->setFocus(); // typing goes straight into New Row
    menuBar = MainMenu::instance().attach(this);
    // The window is narrower than the control panel: tighter items keep "Glimmerline Help" in view
    // instead of behind an overflow button.
    menuBar->setStyleSheet(QStringLiteral("QMenuBar { spacing: 0px; } QMenuBar::item { padding: 3px 2px; }"));
    const int top = menuBarHeight();
    setMinimumSize(kWidth, kHeight + top);
    setMaximumSize(kWidth, kMaxHeight + top);
    resize(kWidth, kHeight + top);
    layoutControls();
}

int MessageEditor::menuBarHeight() const
{
    return menuBar && !menuBar->isNativeMenuBar() ? menuBar->sizeHint().height() : 0;
}

void MessageEditor::layoutControls()
{
    const int top = menuBarHeight();
    if (top > 0)
        menuBar->setGeometry(0, 0, width(), top);
    body->setGeometry(0, top, width(), height() - top);
    // The list takes all the height gained; everything below it keeps its distance from the bottom.
    // On a display too short for the window the list gives up height, so every button stays in view.
    const int grow = qMax(kMinListHeight - 178, body->height() - kHeight);
    Wordwell->setGeometry(18, 16, 282, 178 + grow);
    for (const auto& [control, place] : m_bottomControls)
        control->setGeometry(place.translated(0, grow));
}

void MessageEditor::resizeEvent(QResizeEvent* event)
{
    InstanceWindow::resizeEvent(event);
    layoutControls();
}

void MessageEditor::keyPressEvent(QKeyEvent* event)
{
    // Return or Enter that no control took presses the default button, as in a dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (QPushButton* p : {AddWord, DeleteWord, AddFile, SaveFile, ClearTable, UseDefaultList}) {
            if (p->isDefault() && p->isEnabled()) {
                p->click();
                event->accept();
                return;
            }
        }
    }
    InstanceWindow::keyPressEvent(event);
}

void MessageEditor::moveClientTo(int left, int top)
{
    // The window's own minimum, lowered by the placement only where the display is shorter.
    setMinimumHeight(kHeight + menuBarHeight());
    Placement::moveClientTo(this, left, top);
}

void MessageEditor::Event_Open()
{
    m_model->clear();
    loadMessages();
}

void MessageEditor::loadMessages()
{
    QStringList lines;
    QString error;
    if (!QFileInfo::exists(filePath())) {
        UseDefaultList_Action();
        saveMessages();
    } else if (!TextFile::readLines(filePath(), lines, &error)) {
        s_fileUnreadable = true;
        UseDefaultList_Action();
        if (!s_readFailureReported) {
            s_readFailureReported = true;
            Desktop::instance().messageBox(
                QStringLiteral("The messages could not be read from \"%1\": %2. The default messages are "
                               "used for now, and that file will not be changed.")
                    .arg(QDir::toNativeSeparators(filePath()), error),
                this);
        }
    } else {
        s_fileUnreadable = false;
        m_model->clear();
        m_model->setRows(MessageFile::rowsFromFileLines(lines));
    }
    MakeACount();
}

void MessageEditor::saveMessages()
{
    // Written whole to a temporary file and renamed over the old one, so a crash or a full disk
    // never leaves the user without a message file.
    QString error;
    if (s_fileUnreadable) {
        // Keep the user's file for when it can be read again.
    } else if (TextFile::writeLines(filePath(), m_model->fileLines(), &error)) {
        s_saveFailureReported = false;
    } else if (!s_saveFailureReported) {
        s_saveFailureReported = true;
        Desktop::instance().messageBox(QStringLiteral("The messages could not be saved to \"%1\": %2. "
                                                      "The previous file was kept.")
                                           .arg(QDir::toNativeSeparators(filePath()), error),
                                       this);
    }

    MakeACount();
    emit saved(m_model->checkedTexts());
}

void MessageEditor::MakeACount()
{
    const MessageCounts c = m_model->counts();
    NumWords->setText(formatCount(c.checked));
    TotalWords->setText(formatCount(c.messages));
    NumCategories->setText(formatCount(c.categories));
}

void MessageEditor::UseDefaultList_Action()
{
    QStringList lines;
    for (int i = 0; i < Wordwell2->count(); ++i)
        lines << Wordwell2->item(i)->text();
    m_model->setRows(MessageFile::rowsFromTextLines(lines));
    MakeACount();
    update();
}

void MessageEditor::Event_Close()
{
    // The close box takes no focus, so a text still being edited would be lost without this.
    Wordwell->commitOpenEdit();
    MessageCounts c = m_model->counts();
    if (MessageFile::closeFix(c) == MessageFile::CloseFix::CheckFirstMessage) {
        Desktop::instance().messageBox(
            QStringLiteral(
                "You must have at least one checked message!  I will check the first message in the list!"),
            this);
        m_model->setState(MessageFile::firstMessage(m_model->rows()), RowState::Checked);
        MakeACount();
        c = m_model->counts();
    }
    if (MessageFile::closeFix(c) == MessageFile::CloseFix::UseDefaultList) {
        UseDefaultList_Action();
        Desktop::instance().messageBox(
            QStringLiteral("There are no messages.  I am using the default messages."), this);
    }
    saveMessages();
    emit closed();
}

void MessageEditor::Wordwell_Open()
{
    Wordwell->setSelectionMode(QAbstractItemView::SingleSelection);
    // Click an already selected row's text again (or press F2) to edit it; Return or Enter ends.
    Wordwell->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}

void MessageEditor::Wordwell_CellBackgroundPaint(QPainter* g, int row, int column, const QRect& cell)
{
    // The one painter of a cell's background: the colour the table gives it (the category green).
    const QVariant background = m_model->index(row, column).data(Qt::BackgroundRole);
    if (background.canConvert<QColor>())
        g->fillRect(cell, background.value<QColor>());
}

void MessageEditor::Wordwell_CellAction(int row, int column)
{
    // The list already stored the tick as the state code ("1" or "0"); an ended edit keeps the
    // text as typed and the row's kind.
    if (column != 0 || row < 0 || row >= m_model->rowCount() || m_model->row(row).state == RowState::Category)
        return;
    MakeACount();
}

void MessageEditor::Wordwell_DoubleClick()
{
    const int selected = Wordwell->selectedRow();
    if (selected < 0)
        return;
    if (m_model->row(selected).state == RowState::Category) {
        int last = selected;
        while (last + 1 < m_model->rowCount() && m_model->row(last + 1).state != RowState::Category)
            ++last;
        const bool untick = Desktop::instance().keyState().shift;
        m_model->setMessagesChecked(selected + 1, last, !untick);
    }
    saveMessages();
    MakeACount();
}

void MessageEditor::Wordwell_DragRow()
{
    Wordwell->viewport()->update();
}

void MessageEditor::NewWord_TextChange()
{
    DeleteWord->setDefault(false);
    AddWord->setDefault(true);
}

void MessageEditor::AddWord_Action()
{
    const QString text = TextFile::oneField(NewWord->text());
    if (text.isEmpty()) {
        MakeACount();
        return;
    }
    const int selected = Wordwell->selectedRow();
    const int at = selected >= 0 ? selected + 1 : m_model->rowCount();
    m_model->insertMessageRow(at, text.startsWith(QLatin1Char('*')) ? MessageRow::category(text)
                                                                    : MessageRow::message(text, true));
    Wordwell->viewport()->update();
    // The selection follows the new row, so that several rows added in a row keep their order.
    if (selected >= 0)
        Wordwell->selectRow(at);
    else
        Wordwell->scrollTo(m_model->index(at, 1));
    NewWord->clear();
    MakeACount();
}

void MessageEditor::DeleteWord_Action()
{
    const int selected = Wordwell->selectedRow();
    if (selected >= 0) {
        // The confirmation runs its own event loop; follow the row should anything move meanwhile.
        const QPersistentModelIndex row(m_model->index(selected, 1));
        const bool ok = Desktop::instance().confirm(
            QStringLiteral("Press OK to delete row - ") + m_model->row(selected).text, this);
        if (ok && row.isValid())
            m_model->removeMessageRow(row.row());
    }
    MakeACount();
}

void MessageEditor::AddFile_Action()
{
    getNewFileData();
}

void MessageEditor::SaveFile_Action()
{
    saveFileData();
}

void MessageEditor::getNewFileData()
{
    const QString path =
        Desktop::instance().openFile(QStringLiteral("Select a Text file"), Paths::documentsFolder(), this);
    if (path.isEmpty())
        return;
    QStringList lines;
    if (!TextFile::readLines(path, lines)) {
        // Emptying the table for a file that cannot be read would throw the user's messages away.
        Desktop::instance().messageBox(
            QStringLiteral("\"%1\" could not be opened.").arg(QFileInfo(path).fileName()), this);
        return;
    }
    m_model->clear();
    m_model->setRows(MessageFile::rowsFromTextLines(lines));
    MakeACount();
}

void MessageEditor::saveFileData()
{
    const QString path = Desktop::instance().saveFile(Paths::documentsFolder(), kSuggestedExportName, this);
    if (path.isEmpty())
        return;
    // Replaced whole or not at all: a failed write leaves the earlier file as it was.
    if (!TextFile::writeLines(path, m_model->texts()))
        Desktop::instance().messageBox(QStringLiteral("Save unsuccessful!"), this);
}

void MessageEditor::ClearTable_Action()
{
    if (!Desktop::instance().confirm(QStringLiteral("Last chance - I'm going to clear the table!"), this))
        return;
    m_model->clear();
    MakeACount();
    update();
}
