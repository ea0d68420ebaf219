/*
 * Configures a two-column table view for the message list: column 0 holds check boxes, column 1
 * the text, with both headers hidden and the column widths refitted to the viewport on every
 * resize. It registers its own accessible interface once, and sends its own focus and selection
 * notices for cells in place of QTableView's. Rows are reordered only by a drag inside this view.
 * mousePressEvent records m_pressRow, startDrag copies it to m_dragFrom for the length of a
 * blocking drag, and dragMoveEvent keeps m_dropRow, which paintEvent draws as a line. dropEvent
 * then asks MessageTableModel to move the row, reselects the moved row and emits rowDragged.
 */
#include "ui/MessageListView.h"

#include "desktop/Accessibility.h"
#include "messages/MessageTableModel.h"
#include "ui/MessageListAccessibility.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

MessageListView::MessageListView(QWidget* parent) : QTableView(parent)
{
    // A function-local static runs its initialiser only on the first construction, so the class is
    // registered once however many lists are built.
    static const bool registered = [] {
        Accessibility::registerClass("MessageListView", makeMessageListAccessible);
        return true;
    }();
    Q_UNUSED(registered);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Fixed, equal row heights keep a table of 100 000 rows as quick as one of 30.
    verticalHeader()->setMinimumSectionSize(1);
    // With a 13-pixel font height, every row is 18 pixels tall.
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
    // Returns the top row of the first valid range; rows selected through selectRow replace the
    // whole selection, so that range is the selected row.
    for (const QItemSelectionRange& range : selection)
        if (range.isValid())
            return range.top();
    return -1;
}

void MessageListView::selectRow(int row)
{
    // Rows outside 0 to rowCount()-1 are ignored, as is a view with no model.
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    // The text cell becomes current, so F2 and the accessible focus notice land on the row's text.
    const QModelIndex index = model()->index(row, 1);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void MessageListView::commitOpenEdit()
{
    if (!model() || !currentIndex().isValid())
        return;
    // Only column 1 is checked, since edit() sends F2 there. commitData comes before closeEditor
    // so the typed text reaches the model before the editor goes.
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
    // Removals are announced before additions. Only the first row of each set is used, since the
    // list selects one row at a time.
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
    // currentChanged also fires for changes made in code while the focus is elsewhere; those are
    // not announced.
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
    // The first column is rounded to the nearest percent. A 305-pixel viewport gives (3050 + 50) /
    // 100 = 31 and 274. qMax keeps both widths at least 1 in a tiny viewport.
    const int first = qMax(1, (width * 10 + 50) / 100);
    setColumnWidth(0, first);
    setColumnWidth(1, qMax(1, width - first));
}

void MessageListView::mousePressEvent(QMouseEvent* event)
{
    // The row is read before the base handler runs; it is -1 for a press below the last row.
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
    emit rowDoubleClicked();
}

void MessageListView::startDrag(Qt::DropActions)
{
    // The pressed row wins over the selection, so the row under the cursor is the one dragged.
    const int row = m_pressRow >= 0 ? m_pressRow : selectedRow();
    if (row < 0)
        return;
    auto* mime = new QMimeData;
    // The payload only marks the drag as a row drag; dropEvent takes the source row from
    // m_dragFrom, not from this number.
    mime->setData(kRowMimeType, QByteArray::number(row));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The picture is the row's two cells clipped to the visible area; a row scrolled out of view
    // drags without one.
    QRect rowRect = visualRect(model()->index(row, 0)).united(visualRect(model()->index(row, 1)));
    rowRect = rowRect.intersected(viewport()->rect());
    if (!rowRect.isEmpty()) {
        drag->setPixmap(viewport()->grab(rowRect));
        drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - rowRect.topLeft());
    }
    m_dragFrom = row;
    // exec() runs a nested loop and returns only after the drop or cancel. The drag events for
    // this view arrive during it, so m_dragFrom is valid exactly while they can occur.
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
    // Above the first row gives 0; below the last row gives rowCount, the end.
    if (row < 0)
        return pos.y() < 0 ? 0 : rows;
    // The upper half of a row drops before it, the lower half after it. For a row 3 at y 54 and 18
    // pixels tall, y 60 gives 3 and y 65 gives 4.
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
    // A pointer within the margin of the top or bottom edge scrolls the list so a drop can reach
    // rows out of view.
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
    // Dropping a row just before or just after itself leaves the order unchanged: a row 2 dropped
    // at 2 or 3 is not moved.
    if (!table || to == from || to == from + 1)
        return;
    table->moveMessageRow(from, to);
    // When moving down, the rows below the source shift up by one: a row 2 dropped at 5 ends up at
    // row 4.
    selectRow(to > from ? to - 1 : to);
    emit rowDragged(from, to);
}

void MessageListView::setDropRow(int row)
{
    // Unchanged values skip the repaint during the many drag-move events.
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
    // The line goes at the top of the target row, or at the last row's bottom edge minus one for a
    // drop at the end, and at y 0 in an empty list.
    if (m_dropRow < rows)
        y = rowViewportPosition(m_dropRow);
    else if (rows > 0)
        y = rowViewportPosition(rows - 1) + rowHeight(rows - 1) - 1;
    QPainter p(viewport());
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.drawLine(0, y, viewport()->width(), y);
}
