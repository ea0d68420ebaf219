/*
 * Presents the message list to screen readers as a table whose children are its cells, numbered
 * row by row. The table interface creates cell interfaces only when asked for them in cellAt. It
 * registers each with QAccessible and caches its id by (row, column). The cache is dropped on any
 * structural model change or on destruction, so a cell's position always matches its key. A cell
 * follows its item through a persistent index and its view through a QPointer, so it turns invalid
 * instead of dangling. Cells with check data offer a toggle action. On data changes in column 0,
 * the table sends a checked-state notice to those cells whose tick differs from the one last
 * reported.
 */
#include "ui/MessageListAccessibility.h"

#include "ui/MessageItemDelegate.h"
#include "ui/MessageListView.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <utility>

namespace {
// A cell has no QObject of its own; its lifetime rests on its registration id, held in the table's
// cache.
class MessageCellAccessible : public QAccessibleInterface,
                              public QAccessibleTableCellInterface,
                              public QAccessibleActionInterface {
public:
    // AT-SPI's name for the action; a screen reader reads a cell with it as a check box.
    static inline const QString kToggle = QStringLiteral("toggle");

    // The tick is remembered from the start, so checkedChanged reports only changes after the cell
    // was created.
    MessageCellAccessible(MessageListView* view, const QModelIndex& index)
        : m_view(view), m_index(index), m_checked(isChecked())
    {
    }

    // Becomes invalid once the view is destroyed or the row is removed, since the persistent index
    // then invalidates.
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
        // Only column 1 has a name, limited to the same length the delegate draws. The box column
        // and every other role give empty text.
        if (!isValid() || t != QAccessible::Name || m_index.column() != 1)
            return {};
        return m_index.data(Qt::DisplayRole).toString().left(MessageItemDelegate::kMaxShownLength);
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect cell = m_view->visualRect(m_index);
        // visualRect is in viewport coordinates; accessibility rectangles are in screen
        // coordinates.
        return QRect(m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // A cell scrolled out of the viewport is reported as both invisible and offscreen.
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
        // The action interface is offered only where check data exists, so text cells are not read
        // as check boxes.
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
        // The tick goes through the model, just as a click or Space on the box does in the
        // delegate.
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
        // Stores the current tick and compares it with the one held before.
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
    // Cell interfaces are deleted with the table, so none outlive it.
    ~MessageListAccessible() override { forgetCells(); }

    // Assumes that the widget given to makeMessageListAccessible is a MessageListView.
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
        // With 3 columns, child 7 is row 2, column 1. A row past the end gives nullptr through
        // cellAt.
        return columns > 0 && index >= 0 ? cellAt(index / columns, index % columns) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only cells created so far can be found; any other interface gives -1.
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
        // Out-of-range positions give nullptr and create no cell.
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        const auto key = qMakePair(row, column);
        // A cached id whose interface is no longer registered yields null, and a fresh cell
        // replaces it.
        if (const auto found = m_cells.constFind(key); found != m_cells.constEnd())
            if (QAccessibleInterface* cell = QAccessible::accessibleInterface(*found))
                return cell;
        auto* cell = new MessageCellAccessible(view(), model()->index(row, column));
        // QAccessible owns the registered cell; the id is kept so forgetCells can delete it.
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
        // The view allows one selected row at most, so this gives one row or none.
        const int row = view()->selectedRow();
        return row >= 0 ? QList<int>{row} : QList<int>{};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return row >= 0 && view()->selectedRow() == row; }
    bool selectRow(int row) override
    {
        view()->selectRow(row);
        // Reports whether the view actually selected that row.
        return isRowSelected(row);
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override
    {
        // Only the selected row can be unselected, and doing so clears the view's whole selection.
        if (!isRowSelected(row))
            return false;
        view()->clearSelection();
        return true;
    }
    bool unselectColumn(int) override { return false; }

    void modelChange(QAccessibleTableModelChangeEvent* event) override
    {
        // Inserted, removed or moved rows, or a reset, shift what the (row, column) keys point to,
        // so cached cells would answer for the wrong items.
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) {
            // Rows came, went or moved: cells are made afresh when next asked for.
            forgetCells();
            return;
        }
        // A change that begins past column 0 cannot touch the box column.
        if (event->firstColumn() > 0)
            return;
        // A tick changed: say so on the box, as a screen reader expects of a check box.
        const int first = qMax(0, event->firstRow());
        // Clamped so that a range past the table's end creates no cells.
        const int last = qMin(event->lastRow(), rowCount() - 1);
        for (int row = first; row <= last; ++row) {
            const auto found = m_cells.constFind(qMakePair(row, 0));
            // In a change of several rows, uncached boxes are skipped. A one-row change always
            // gets a cell and a notice.
            if (found == m_cells.constEnd() && first != last)
                continue; // no screen reader has met this box
            auto* cell = static_cast<MessageCellAccessible*>(cellAt(row, 0));
            // A cached cell whose tick matches the one last reported gets no notice. A cell
            // created just now always gets one, because its remembered tick is already current.
            if (!cell->checkedChanged() && found != m_cells.constEnd())
                continue;
            QAccessible::State changed;
            changed.checked = true;
            // Only the checked flag is marked as changed in the notice.
            QAccessibleStateChangeEvent notice(cell, changed);
            QAccessible::updateAccessibility(&notice);
        }
    }

private:
    void forgetCells()
    {
        // std::as_const keeps the loop from detaching the hash.
        for (QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    // Mutable because cells are created and cached from const methods such as cellAt.
    mutable QHash<QPair<int, int>, QAccessible::Id> m_cells;
};
} // namespace

// The returned table interface is a new object for the given list widget.
QAccessibleInterface* makeMessageListAccessible(QWidget* list)
{
    return new MessageListAccessible(list);
}
