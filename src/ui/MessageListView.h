#pragma once

#include <QTableView>

// The list box of the message table: check box and text. Rows move only by
// a drag inside this list, and a drop always lands between two rows, never onto one.
class MessageListView : public QTableView {
    Q_OBJECT
public:
    static inline const QString kRowMimeType = QStringLiteral("application/x-glimmerline-message-row");

    explicit MessageListView(QWidget* parent = nullptr);

    using QTableView::edit;

    // The one selected row, or -1.
    int selectedRow() const;
    void selectRow(int row);
    // Ends an open in-place edit, keeping what was typed.
    void commitOpenEdit();
    // Where a drop at `pos` (viewport coordinates) puts the row: before this row (rowCount: the end).
    int dropRowAt(const QPoint& pos) const;

signals:
    // After the list's own handling of a double-click.
    void rowDoubleClicked();
    // After the list moved a dragged row from `from` to before the row that was at `to`.
    void rowDragged(int from, int to);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Tells a screen reader which cell is current, when the list has the focus.
    void announceCurrentCell();
    bool acceptsDrag(const QDropEvent* event) const;
    void setDropRow(int row);
    void fitColumns();

    int m_pressRow = -1;
    int m_dragFrom = -1;
    int m_dropRow = -1;
};
