#include "ui/MessageEditor.h"

#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/TextFile.h"
#include "desktop/Dialogs.h"
#include "desktop/ModifierKeys.h"
#include "desktop/Placement.h"
#include "messages/MessageStore.h"
#include "ui/Controls.h"
#include "ui/MainMenu.h"
#include "ui/MessageItemDelegate.h"
#include "ui/MessageListView.h"

#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QPushButton>
#include <limits>

namespace {
QFont boldFont(const QWidget* w)
{
    QFont f = w->font();
    f.setBold(true);
    return f;
}
} // namespace

MessageEditor::MessageEditor(MessageStore& messages)
    : AppWindow(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_messages(messages)
{
    setWindowTitle(QStringLiteral("Message Maintenance"));
    closeWithKeys();
    m_body = new QWidget(this);
    setCentralWidget(m_body);
    QWidget* b = m_body;
    const QFont bold = boldFont(this);

    m_messageList =
        Controls::create<MessageListView>(b, {"messageList", QRect(18, 16, 282, 178), {}, "Messages"});
    m_delegate = new MessageItemDelegate(m_messageList);
    m_messageList->setItemDelegate(m_delegate);
    m_messageList->setModel(model());
    m_messageList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Click an already selected row's text again (or press F2) to edit it; Return or Enter ends.
    m_messageList->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);

    // Each control once: its name, place at the initial height, caption and what a screen reader
    // hears. Everything below the list keeps its distance from the bottom edge.
    auto below = [&](QWidget* control) {
        control->setFont(bold);
        m_bottomControls.emplace_back(control, control->geometry());
    };
    auto label = [&](const Controls::Control& control) {
        auto* l = Controls::create<QLabel>(b, control);
        below(l);
        return l;
    };
    auto button = [&](const Controls::Control& control) {
        auto* p = Controls::create<QPushButton>(b, control);
        p->setAutoDefault(false);
        below(p);
        return p;
    };
    m_checkedCaption = label({"checkedCaption", QRect(18, 205, 204, 20), "Number of Checked Messages:"});
    m_checkedCount = label({"checkedCount", QRect(228, 205, 72, 20)});
    m_messageCaption = label({"messageCaption", QRect(18, 230, 145, 20), "Number of Messages:"});
    m_messageCount = label({"messageCount", QRect(228, 230, 72, 20)});
    m_categoryCaption = label({"categoryCaption", QRect(18, 255, 152, 20), "Number of Categories:"});
    m_categoryCount = label({"categoryCount", QRect(228, 255, 72, 20)});
    m_newRowCaption = label({"newRowCaption", QRect(18, 294, 262, 20), "New Row"});
    m_newRowCaption->setAlignment(Qt::AlignCenter);

    m_newRowField =
        Controls::create<QLineEdit>(b, {"newRowField", QRect(18, 315, 282, 22), {}, m_newRowCaption->text()});
    m_newRowField->setMaxLength(std::numeric_limits<int>::max());
    Controls::keepOnOneLine(m_newRowField, true);
    m_bottomControls.emplace_back(m_newRowField, m_newRowField->geometry());

    m_addRowButton = button({"addRowButton", QRect(18, 359, 125, 20), "Add Row"});
    m_deleteRowButton = button({"deleteRowButton", QRect(175, 359, 125, 20), "Delete Row"});
    m_separator = Controls::create<QFrame>(b, {"separator", QRect(22, 391, 271, 10)});
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setFrameShadow(QFrame::Sunken);
    m_bottomControls.emplace_back(m_separator, m_separator->geometry());
    m_loadFileButton = button({"loadFileButton", QRect(38, 418, 80, 20), "Load File"});
    m_saveFileButton = button({"saveFileButton", QRect(200, 418, 80, 20), "Save File"});
    m_clearTableButton = button({"clearTableButton", QRect(18, 458, 125, 20), "Clear Table"});
    m_useDefaultListButton = button({"useDefaultListButton", QRect(175, 458, 125, 20), "Use Default List"});

    m_delegate->CellBackgroundPaint = [this](QPainter* painter, int row, int column, const QRect& cell) {
        paintCellBackground(painter, row, column, cell);
    };
    connect(m_messageList, &MessageListView::rowDoubleClicked, this, &MessageEditor::checkSelectedCategory);
    connect(m_messageList, &MessageListView::rowDragged, this,
            [this] { m_messageList->viewport()->update(); });
    // The counts follow the table, whoever changes it.
    MessageTableModel* table = model();
    connect(table, &QAbstractItemModel::modelReset, this, &MessageEditor::updateCounts);
    connect(table, &QAbstractItemModel::rowsInserted, this, &MessageEditor::updateCounts);
    connect(table, &QAbstractItemModel::rowsRemoved, this, &MessageEditor::updateCounts);
    connect(table, &QAbstractItemModel::dataChanged, this, &MessageEditor::updateCounts);
    connect(m_newRowField, &QLineEdit::textChanged, this, &MessageEditor::makeAddRowDefault);
    connect(m_addRowButton, &QPushButton::clicked, this, &MessageEditor::addRow);
    connect(m_deleteRowButton, &QPushButton::clicked, this, &MessageEditor::deleteRow);
    connect(m_loadFileButton, &QPushButton::clicked, this, &MessageEditor::loadFromFile);
    connect(m_saveFileButton, &QPushButton::clicked, this, &MessageEditor::exportToFile);
    connect(m_clearTableButton, &QPushButton::clicked, this, &MessageEditor::clearTable);
    connect(m_useDefaultListButton, &QPushButton::clicked, this, &MessageEditor::useDefaultList);
    updateCounts();

    m_newRowField->setFocus(); // typing goes straight into New Row
    setMenuBar(MainMenu::instance().attach(this));
    // The window is narrower than the control panel: tighter items keep "Glimmerline Help" in view
    // instead of behind an overflow button.
    menuBar()->setStyleSheet(
        QStringLiteral("QMenuBar { spacing: 0px; } QMenuBar::item { padding: 3px 2px; }"));
    const int top = menuBarHeight();
    setMinimumSize(kWidth, kHeight + top);
    setMaximumSize(kWidth, kMaxHeight + top);
    resize(kWidth, kHeight + top);
    layoutControls();
}

MessageTableModel* MessageEditor::model() const
{
    return m_messages.model();
}

int MessageEditor::menuBarHeight() const
{
    return menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height();
}

void MessageEditor::layoutControls()
{
    // The list takes all the height gained; everything below it keeps its distance from the bottom.
    // On a display too short for the window the list gives up height, so every button stays in view.
    const int grow = qMax(kMinListHeight - 178, height() - menuBarHeight() - kHeight);
    m_messageList->setGeometry(18, 16, 282, 178 + grow);
    for (const auto& [control, place] : m_bottomControls)
        control->setGeometry(place.translated(0, grow));
}

void MessageEditor::resizeEvent(QResizeEvent* event)
{
    AppWindow::resizeEvent(event);
    layoutControls();
}

void MessageEditor::keyPressEvent(QKeyEvent* event)
{
    if (pressFocusedButton(this, event))
        return;
    // Return or Enter that no control took presses the default button, as in a dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (QPushButton* p : {m_addRowButton, m_deleteRowButton, m_loadFileButton, m_saveFileButton,
                               m_clearTableButton, m_useDefaultListButton}) {
            if (p->isDefault() && p->isEnabled()) {
                p->click();
                event->accept();
                return;
            }
        }
    }
    AppWindow::keyPressEvent(event);
}

void MessageEditor::moveClientTo(int left, int top)
{
    // The window's own minimum, lowered by the placement only where the display is shorter.
    setMinimumHeight(kHeight + menuBarHeight());
    Placement::moveClientTo(this, left, top);
}

MessageStore::Tell MessageEditor::tellUser()
{
    // The window may be gone by the store's next word (closed while a box was open).
    return [window = QPointer<MessageEditor>(this)](const QString& text) {
        Dialogs::instance().messageBox(text, window);
    };
}

void MessageEditor::handleClose()
{
    // The close box takes no focus, so a text still being edited would be lost without this.
    m_messageList->commitOpenEdit();
    m_messages.applyCloseRules(tellUser());
    m_messages.save(tellUser());
}

void MessageEditor::updateCounts()
{
    const MessageCounts c = m_messages.counts();
    m_checkedCount->setText(formatCount(c.checked));
    m_messageCount->setText(formatCount(c.messages));
    m_categoryCount->setText(formatCount(c.categories));
}

void MessageEditor::useDefaultList()
{
    // It throws every message of the table away, as Clear Table does: a misclick must not.
    if (!Dialogs::instance().confirm(
            QStringLiteral("Last chance - I'm going to replace the table with the default list!"), this))
        return;
    m_messages.useDefaultList();
}

void MessageEditor::paintCellBackground(QPainter* painter, int row, int column, const QRect& cell)
{
    // The category green comes from the table itself.
    const QVariant background = model()->index(row, column).data(Qt::BackgroundRole);
    if (background.canConvert<QColor>())
        painter->fillRect(cell, background.value<QColor>());
}

void MessageEditor::checkSelectedCategory()
{
    const int selected = m_messageList->selectedRow();
    if (selected < 0)
        return;
    MessageTableModel* table = model();
    if (table->row(selected).state == RowState::Category) {
        int last = selected;
        while (last + 1 < table->rowCount() && table->row(last + 1).state != RowState::Category)
            ++last;
        const bool untick = ModifierKeys::instance().keyState().shift;
        table->setMessagesChecked(selected + 1, last, !untick);
    }
    m_messages.save(tellUser());
}

void MessageEditor::makeAddRowDefault()
{
    m_deleteRowButton->setDefault(false);
    m_addRowButton->setDefault(true);
}

void MessageEditor::addRow()
{
    const QString text = TextFile::oneField(m_newRowField->text());
    if (text.isEmpty())
        return;
    MessageTableModel* table = model();
    const int selected = m_messageList->selectedRow();
    const int at = selected >= 0 ? selected + 1 : table->rowCount();
    table->insertMessageRow(at, text.startsWith(QLatin1Char('*')) ? MessageRow::category(text)
                                                                  : MessageRow::message(text, true));
    m_messageList->viewport()->update();
    // The selection follows the new row, so that several rows added in a row keep their order.
    if (selected >= 0)
        m_messageList->selectRow(at);
    else
        m_messageList->scrollTo(table->index(at, 1));
    m_newRowField->clear();
}

void MessageEditor::deleteRow()
{
    const int selected = m_messageList->selectedRow();
    if (selected < 0)
        return;
    // The confirmation runs its own event loop; follow the row should anything move meanwhile.
    MessageTableModel* table = model();
    const QPersistentModelIndex row(table->index(selected, 1));
    const bool ok = Dialogs::instance().confirm(
        QStringLiteral("Press OK to delete row - ") + table->row(selected).text, this);
    if (ok && row.isValid())
        table->removeMessageRow(row.row());
}

void MessageEditor::loadFromFile()
{
    const QString path =
        Dialogs::instance().openFile(QStringLiteral("Select a Text file"), Paths::userFilesFolder(), this);
    if (path.isEmpty())
        return;
    // Emptying the table for a file that cannot be read would throw the user's messages away.
    QString error;
    TextFile::Encoding encoding = TextFile::Encoding::Utf8;
    if (!m_messages.loadTextFile(path, &error, &encoding))
        Dialogs::instance().messageBox(
            QStringLiteral("\"%1\" could not be opened: %2.").arg(QFileInfo(path).fileName(), error), this);
    else if (encoding == TextFile::Encoding::Windows1252)
        Dialogs::instance().messageBox(QStringLiteral("The messages in \"%1\" were not UTF-8 text, so they "
                                                      "were read as Windows-1252 text.")
                                           .arg(Paths::forUser(path)),
                                       this);
}

void MessageEditor::exportToFile()
{
    const QString path = Dialogs::instance().saveFile(Paths::userFilesFolder(), kSuggestedExportName, this);
    if (path.isEmpty())
        return;
    // Replaced whole or not at all: a failed write leaves the earlier file as it was.
    if (!m_messages.exportTextFile(path))
        Dialogs::instance().messageBox(QStringLiteral("Save unsuccessful!"), this);
}

void MessageEditor::clearTable()
{
    if (!Dialogs::instance().confirm(QStringLiteral("Last chance - I'm going to clear the table!"), this))
        return;
    m_messages.clear();
}
