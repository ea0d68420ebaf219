#include "ui/StyledTextArea.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

void StyledTextArea::paintEvent(QPaintEvent* event)
{
    if (hasFocus() || !textCursor().hasSelection()) {
        QTextEdit::paintEvent(event);
        return;
    }
    // What QTextEdit paints, minus the selection and the insertion point.
    const QScrollBar* h = horizontalScrollBar();
    const int dx = isRightToLeft() ? h->maximum() - h->value() : h->value();
    const int dy = verticalScrollBar()->value();
    const QRect area = event->rect().translated(dx, dy);
    QPainter painter(viewport());
    painter.translate(-dx, -dy);
    painter.setClipRect(area);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = area;
    context.cursorPosition = -1;
    for (const ExtraSelection& extra : extraSelections())
        context.selections.append({extra.cursor, extra.format});
    document()->documentLayout()->draw(&painter, context);
}

void StyledTextArea::keyPressEvent(QKeyEvent* event)
{
    // Qt hands a Tab to the text when the focus found no other control to move to, and QTextEdit
    // then types it; here it is left to the window.
    if (tabChangesFocus() && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        event->ignore();
        return;
    }
    QTextEdit::keyPressEvent(event);
}
