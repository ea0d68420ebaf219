#pragma once

#include <QStyledItemDelegate>
#include <functional>

// Draws and edits the cells of the message list.
class MessageItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Longest text drawn in a cell; the column shows a fraction of it and laying out a
    // multi-megabyte line at every repaint would freeze the list.
    static constexpr int kMaxShownLength = 2000;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Runs before the default drawing of each cell, with the cell's rectangle.
    std::function<void(QPainter*, int row, int column, const QRect&)> CellBackgroundPaint;

    // Where a cell's check box is drawn and clicked: centred in the cell.
    static QRect checkBoxRect(const QRect& cell, const QWidget* widget);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
