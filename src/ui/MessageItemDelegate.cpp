/*
 * Draws and edits the message list's cells. Painting runs the CellBackgroundPaint hook first. A
 * cell with check-state data is then drawn without the style's own indicator, and its box is drawn
 * centred. editorEvent hit-tests clicks with the same checkBoxRect, so the drawn box and the
 * clickable area always match. initStyleOption drops the focus frame, shortens long text and hands
 * the background to the hook. Editors are single-line fields with no length cap, whose text goes
 * straight to the model as EditRole.
 */
#include "ui/MessageItemDelegate.h"

#include "ui/Controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <limits>

void MessageItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    // Only the hook paints a background colour, because initStyleOption clears the brush the model
    // supplies.
    if (CellBackgroundPaint)
        CellBackgroundPaint(painter, index.row(), index.column(), option.rect);
    const QVariant check = index.data(Qt::CheckStateRole);
    if (!check.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell without its box (background, selection), then the box in the middle of the cell.
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Without clearing this feature, the style would draw its own box at the cell's left as well
    // as the centred one.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    QStyleOptionViewItem box(opt);
    // Centred in the whole cell: a 40x20 cell with a 13x13 indicator puts the box at left+13,
    // top+3, by integer division.
    box.rect = checkBoxRect(option.rect, widget);
    box.state &= ~QStyle::State_HasFocus;
    // Any value other than Qt::Checked, including partially checked, is drawn as an empty box.
    box.state |= check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

QRect MessageItemDelegate::checkBoxRect(const QRect& cell, const QWidget* widget)
{
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget);
    return QRect(cell.left() + (cell.width() - w) / 2, cell.top() + (cell.height() - h) / 2, w, h);
}

bool MessageItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QVariant check = index.data(Qt::CheckStateRole);
    // Cells without check data, or not user-checkable or not enabled, get the base behaviour, such
    // as the view's edit triggers.
    if (!check.isValid() || !(index.flags() & Qt::ItemIsUserCheckable) ||
        !(index.flags() & Qt::ItemIsEnabled))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Returning false leaves clicks outside the box, or with another button, to the view for
        // selection and editing.
        if (mouse->button() != Qt::LeftButton ||
            !checkBoxRect(option.rect, option.widget).contains(mouse->position().toPoint()))
            return false;
        // The box toggles on release; a press or double-click on it does nothing else.
        if (event->type() != QEvent::MouseButtonRelease)
            return true;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    // Checked becomes Unchecked and any other state becomes Checked; the model's setData result
    // decides whether the event counts as handled.
    const int next = check.toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    return model->setData(index, next, Qt::CheckStateRole);
}

void MessageItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Rows are selected whole; a focus frame on a single cell would only add noise.
    option->state &= ~QStyle::State_HasFocus;
    // Only the drawn copy is shortened; the model keeps the full text.
    if (option->text.size() > kMaxShownLength)
        option->text.truncate(kMaxShownLength);
    // Dark text on the bright category green, whatever the colour scheme. The green itself comes
    // from the list's CellBackgroundPaint handler alone.
    if (option->backgroundBrush.style() != Qt::NoBrush) {
        option->palette.setColor(QPalette::Text, Qt::black);
        // Clearing the brush keeps the style from painting the model's colour over what the hook
        // already drew.
        option->backgroundBrush = QBrush();
    }
}

QWidget* MessageItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* field = qobject_cast<QLineEdit*>(editor)) {
        // QLineEdit caps input at 32767 characters by default, which would cut longer messages
        // when they are edited.
        field->setMaxLength(std::numeric_limits<int>::max());
        Controls::keepOnOneLine(field, true);
    }
    return editor;
}

void MessageItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const
{
    if (auto* field = qobject_cast<QLineEdit*>(editor)) {
        // The field's text goes to EditRole directly, not through the item editor factory's value
        // property.
        model->setData(index, field->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
