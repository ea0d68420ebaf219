#include "ui/MessageListView.h"

#include "desktop/Accessibility.h"
#include "messages/MessageTableModel.h"
#include "ui/MessageItemDelegate.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

namespace {
// What a screen reader meets in the list: a table of rows and their two cells, and nothing else (no
// header cells: the list shows none). The box cell is checkable and says only whether it is ticked;
// the text cell carries the row's name, so a row is read once.
class MessageCellAccessible : public QAccessibleInterface,
                              public QAccessibleTableCellInterface,
                              public QAccessibleActionInterface {
public:
    // AT-SPI's name for the action; a screen reader reads a cell with it as a check box.
    static inline const QString kToggle = QStringLiteral("toggle");

    MessageCellAccessible(MessageListView* view, const QModelIndex& index)
        : m_view(view), m_index(index), m_checked(isChecked())
    {
    }

    bool isValid() const override { return m_view && m_index.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    void setText(QAccessible::Text, const QString&) override {}
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name || m_index.column() != 1)
            return {};
        return m_index.data(Qt::DisplayRole).toString().left(MessageItemDelegate::kMaxShownLength);
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect cell = m_view->visualRect(m_index);
        return QRect(m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        if (!m_view->viewport()->rect().intersects(m_view->visualRect(m_index))) {
            s.invisible = true;
            s.offscreen = true;
        }
        s.selectable = s.focusable = true;
        s.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
        s.focused = m_view->hasFocus() && m_view->currentIndex() == QModelIndex(m_index);
        if (hasBox()) {
            s.checkable = true;
            s.checked = isChecked();
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (t == QAccessible::ActionInterface && hasBox())
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // Table cell
    bool isSelected() const override { return state().selected; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_index.column(); }
    int rowIndex() const override { return m_index.row(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // Action: the box's tick, as a click or Space gives it.
    QStringList actionNames() const override { return {kToggle}; }
    QString localizedActionName(const QString& name) const override
    {
        return name == kToggle ? QStringLiteral("Toggle") : QString();
    }
    void doAction(const QString& name) override
    {
        if (name == kToggle && hasBox())
            m_view->model()->setData(m_index, isChecked() ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        return name == kToggle ? QStringList{QStringLiteral("Space")} : QStringList{};
    }

    // Whether the tick changed since a screen reader last heard of it; remembers the new state.
    bool checkedChanged()
    {
        const bool was = std::exchange(m_checked, isChecked());
        return was != m_checked;
    }

private:
    bool hasBox() const { return isValid() && m_index.data(Qt::CheckStateRole).isValid(); }
    bool isChecked() const { return hasBox() && m_index.data(Qt::CheckStateRole).toInt() == Qt::Checked; }

    QPointer<MessageListView> m_view;
    QPersistentModelIndex m_index;
    bool m_checked;
};

class MessageListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit MessageListAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Table) {}
    ~MessageListAccessible() override { forgetCells(); }

    MessageListView* view() const { return static_cast<MessageListView*>(widget()); }
    QAbstractItemModel* model() const { return view()->model(); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this)
                                                : QAccessibleWidget::interface_cast(t);
    }

    // The cells, row by row, are the children.
    int childCount() const override { return rowCount() * columnCount(); }
    QAccessibleInterface* child(int index) const override
    {
        const int columns = columnCount();
        return columns > 0 && index >= 0 ? cellAt(index / columns, index % columns) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key().first * columnCount() + it.key().second;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
    }

    // Table
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        const auto key = qMakePair(row, column);
        if (const auto found = m_cells.constFind(key); found != m_cells.constEnd())
            if (QAccessibleInterface* cell = QAccessible::accessibleInterface(*found))
                return cell;
        auto* cell = new MessageCellAccessible(view(), model()->index(row, column));
        m_cells.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override { return model() ? model()->columnCount() : 0; }
    int rowCount() const override { return model() ? model()->rowCount() : 0; }
    int selectedCellCount() const override { return int(selectedCells().size()); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (int row : selectedRows())
            for (int column = 0; column < columnCount(); ++column)
                cells << cellAt(row, column);
        return cells;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        const int row = view()->selectedRow();
        return row >= 0 ? QList<int>{row} : QList<int>{};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return row >= 0 && view()->selectedRow() == row; }
    bool selectRow(int row) override
    {
        view()->selectRow(row);
        return isRowSelected(row);
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override
    {
        if (!isRowSelected(row))
            return false;
        view()->clearSelection();
        return true;
    }
    bool unselectColumn(int) override { return false; }

    void modelChange(QAccessibleTableModelChangeEvent* event) override
    {
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) {
            // Rows came, went or moved: cells are made afresh when next asked for.
            forgetCells();
            return;
        }
        if (event->firstColumn() > 0)
            return;
        // A tick changed: say so on the box, as a screen reader expects of a check box.
        const int first = qMax(0, event->firstRow());
        const int last = qMin(event->lastRow(), rowCount() - 1);
        for (int row = first; row <= last; ++row) {
            const auto found = m_cells.constFind(qMakePair(row, 0));
            if (found == m_cells.constEnd() && first != last)
                continue; // no screen reader has met this box
            auto* cell = static_cast<MessageCellAccessible*>(cellAt(row, 0));
            if (!cell->checkedChanged() && found != m_cells.constEnd())
                continue;
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent notice(cell, changed);
            QAccessible::updateAccessibility(&notice);
        }
    }

private:
    void forgetCells()
    {
        for (QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    mutable QHash<QPair<int, int>, QAccessible::Id> m_cells;
};
} // namespace

MessageListView::MessageListView(QWidget* parent) : QTableView(parent)
{
    static const bool registered = [] {
        Accessibility::registerClass("MessageListView",
                                     [](QWidget* w) { return new MessageListAccessible(w); });
        return true;
    }();
    Q_UNUSED(registered);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Fixed, equal row heights keep a table of 100 000 rows as quick as one of 30.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 5);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setStretchLastSection(false);
    setShowGrid(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setTabKeyNavigation(false); // Tab leaves the list for the next control
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragDropOverwriteMode(false);
    setDropIndicatorShown(false); // drawn here as a line between rows
    setAutoScroll(true);
}

int MessageListView::selectedRow() const
{
    if (!selectionModel())
        return -1;
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange& range : selection)
        if (range.isValid())
            return range.top();
    return -1;
}

void MessageListView::selectRow(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex index = model()->index(row, 1);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void MessageListView::commitOpenEdit()
{
    if (!model() || !currentIndex().isValid())
        return;
    if (QWidget* editor = indexWidget(model()->index(currentIndex().row(), 1))) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool MessageListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // F2 edits the row's text from either cell.
    if (trigger == EditKeyPressed && index.isValid() && index.column() != 1 && model())
        return QTableView::edit(model()->index(index.row(), 1), trigger, event);
    return QTableView::edit(index, trigger, event);
}

void MessageListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // QTableView's own notice names the cell by a count that includes header cells this list does
    // not show; the list's own notice names the right one.
    QAbstractItemView::currentChanged(current, previous);
    announceCurrentCell();
}

void MessageListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected); // past QTableView's, as above
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    if (!table || !table->tableInterface())
        return;
    for (const auto& [rows, kind] : {std::pair{&deselected, QAccessible::SelectionRemove},
                                     std::pair{&selected, QAccessible::SelectionAdd}}) {
        const QModelIndexList indexes = rows->indexes();
        if (indexes.isEmpty())
            continue;
        const int row = indexes.first().row();
        for (int column = 0; column < model()->columnCount(); ++column) {
            if (QAccessibleInterface* cell = table->tableInterface()->cellAt(row, column)) {
                QAccessibleEvent notice(cell, kind);
                QAccessible::updateAccessibility(&notice);
            }
        }
    }
}

void MessageListView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // After the notice of the list's own focus, which follows this event.
    QMetaObject::invokeMethod(this, &MessageListView::announceCurrentCell, Qt::QueuedConnection);
}

void MessageListView::announceCurrentCell()
{
    if (!QAccessible::isActive() || !hasFocus() || !currentIndex().isValid())
        return;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    if (!table || !table->tableInterface())
        return;
    if (QAccessibleInterface* cell =
            table->tableInterface()->cellAt(currentIndex().row(), currentIndex().column())) {
        QAccessibleEvent notice(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&notice);
    }
}

void MessageListView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void MessageListView::fitColumns()
{
    // 10 % check boxes, 90 % text (the state code is no column). The viewport narrows when the
    // vertical scroll bar comes, so the columns follow it and no horizontal scroll bar is needed.
    const int width = viewport()->width();
    const int first = qMax(1, (width * 10 + 50) / 100);
    setColumnWidth(0, first);
    setColumnWidth(1, qMax(1, width - first));
}

void MessageListView::mousePressEvent(QMouseEvent* event)
{
    m_pressRow = rowAt(event->position().toPoint().y());
    QTableView::mousePressEvent(event);
    // A check box takes the press for itself, so the list would not select its row: the drag and
    // the double-click would then act on the row selected before.
    if (event->button() == Qt::LeftButton && m_pressRow >= 0 && selectedRow() != m_pressRow)
        selectRow(m_pressRow);
}

void MessageListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (DoubleClick)
        DoubleClick();
}

void MessageListView::startDrag(Qt::DropActions)
{
    const int row = m_pressRow >= 0 ? m_pressRow : selectedRow();
    if (row < 0)
        return;
    auto* mime = new QMimeData;
    mime->setData(kRowMimeType, QByteArray::number(row));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    QRect rowRect = visualRect(model()->index(row, 0)).united(visualRect(model()->index(row, 1)));
    rowRect = rowRect.intersected(viewport()->rect());
    if (!rowRect.isEmpty()) {
        drag->setPixmap(viewport()->grab(rowRect));
        drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - rowRect.topLeft());
    }
    m_dragFrom = row;
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    m_dragFrom = -1;
    setDropRow(-1);
    stopAutoScroll();
    setState(NoState);
}

bool MessageListView::acceptsDrag(const QDropEvent* event) const
{
    return event->source() == this && m_dragFrom >= 0 && event->mimeData()->hasFormat(kRowMimeType);
}

int MessageListView::dropRowAt(const QPoint& pos) const
{
    const int rows = model() ? model()->rowCount() : 0;
    const int row = rowAt(pos.y());
    if (row < 0)
        return pos.y() < 0 ? 0 : rows;
    return pos.y() < rowViewportPosition(row) + rowHeight(row) / 2 ? row : row + 1;
}

void MessageListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsDrag(event)) {
        event->ignore();
        return;
    }
    setState(DraggingState);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void MessageListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDrag(event)) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    setDropRow(dropRowAt(pos));
    const int margin = autoScrollMargin();
    if (pos.y() < margin || pos.y() > viewport()->height() - margin)
        startAutoScroll();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void MessageListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropRow(-1);
    stopAutoScroll();
    event->accept();
}

void MessageListView::dropEvent(QDropEvent* event)
{
    if (!acceptsDrag(event)) {
        event->ignore();
        return;
    }
    const int from = m_dragFrom;
    const int to = dropRowAt(event->position().toPoint());
    setDropRow(-1);
    stopAutoScroll();
    setState(NoState);
    // The drop consumed the row here; the drag source must not remove anything afterwards.
    event->setDropAction(Qt::MoveAction);
    event->accept();
    auto* table = qobject_cast<MessageTableModel*>(model());
    if (!table || to == from || to == from + 1)
        return;
    table->moveMessageRow(from, to);
    selectRow(to > from ? to - 1 : to);
    if (DragRow)
        DragRow(from, to);
}

void MessageListView::setDropRow(int row)
{
    if (row == m_dropRow)
        return;
    m_dropRow = row;
    viewport()->update();
}

void MessageListView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (m_dropRow < 0 || !model())
        return;
    const int rows = model()->rowCount();
    int y = 0;
    if (m_dropRow < rows)
        y = rowViewportPosition(m_dropRow);
    else if (rows > 0)
        y = rowViewportPosition(rows - 1) + rowHeight(rows - 1) - 1;
    QPainter p(viewport());
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.drawLine(0, y, viewport()->width(), y);
}
