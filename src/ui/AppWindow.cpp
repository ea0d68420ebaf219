#include "ui/AppWindow.h"

#include "desktop/Accessibility.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>

AppWindow::AppWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    Accessibility::install(); // a screen reader meets a window here, not a plain pane
}

void AppWindow::closeWithKeys()
{
    QList<QKeySequence> keys{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence& platform : QKeySequence::keyBindings(QKeySequence::Close))
        if (!keys.contains(platform))
            keys << platform; // e.g. Ctrl+F4 on Windows
    for (const QKeySequence& k : std::as_const(keys))
        connect(new QShortcut(k, this), &QShortcut::activated, this, &QWidget::close);
}

void AppWindow::closeEvent(QCloseEvent* event)
{
    handleClose();
    emit closed();
    event->accept();
}

bool AppWindow::pressFocusedButton(QKeyEvent* event)
{
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) ||
        (event->modifiers() & ~Qt::KeypadModifier))
        return false;
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (!button || !button->isEnabled() || !button->isVisible() || !button->hasFocus())
        return false;
    button->click();
    event->accept();
    return true;
}

void AppWindow::keyPressEvent(QKeyEvent* event)
{
    if (!pressFocusedButton(event))
        QWidget::keyPressEvent(event);
}
