/*
 * Widens a label to fit its text, bounded by its parent's right edge.
 */
#include "ui/LabelFit.h"

#include <QLabel>

void fitToText(QLabel* label)
{
    const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin() +
                       2 * label->frameWidth() + 1;
    if (needed <= label->width())
        return;
    int room = needed;
    // The room is never below the current width, so a label is never narrowed. For example, needed
    // 200, window 300, x 150 gives 150.
    if (QWidget* window = label->parentWidget())
        room = qMax(label->width(), window->width() - label->x());
    label->resize(qMin(needed, room), label->height());
}
