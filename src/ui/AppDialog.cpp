#include "ui/AppDialog.h"

#include "ui/AppWindow.h"

#include <QShortcut>

AppDialog::AppDialog() : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    for (const QKeySequence& k : AppWindow::closeWindowKeys())
        connect(new QShortcut(k, this), &QShortcut::activated, this, &QWidget::close);
}

void AppDialog::keyPressEvent(QKeyEvent* event)
{
    if (!AppWindow::pressFocusedButton(this, event))
        QDialog::keyPressEvent(event);
}

void AppDialog::showEvent(QShowEvent* event)
{
    // Not QDialog's: it would move the window to the middle of the screen.
    QWidget::showEvent(event);
}
