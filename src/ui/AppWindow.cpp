/*
 * Behaviour shared by the program's main windows: close keys, a closing hook followed by the
 * closed signal, and Return pressing a focused push button. closeWindowKeys and pressFocusedButton
 * are static, so dialogs use them too.
 */
#include "ui/AppWindow.h"

#include "desktop/Accessibility.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>

AppWindow::AppWindow(Qt::WindowFlags flags) : QMainWindow(nullptr, flags)
{
    Accessibility::install(); // a screen reader meets a window here, not a plain pane
}

QList<QKeySequence> AppWindow::closeWindowKeys()
{
    // Ctrl+W comes first, and each platform Close binding is added once; Escape is left out here
    // and added only by closeWithKeys.
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence& platform : QKeySequence::keyBindings(QKeySequence::Close))
        if (!keys.contains(platform) && platform != QKeySequence(Qt::Key_Escape))
            keys << platform;
    return keys;
}

void AppWindow::closeWithKeys()
{
    // The shortcuts are children of the window, so they go with it.
    const QList<QKeySequence> keys = QList<QKeySequence>{QKeySequence(Qt::Key_Escape)} + closeWindowKeys();
    for (const QKeySequence& k : keys)
        connect(new QShortcut(k, this), &QShortcut::activated, this, &QWidget::close);
}

void AppWindow::closeEvent(QCloseEvent* event)
{
    // The hook runs before closed is emitted, and the close is always accepted.
    handleClose();
    emit closed();
    event->accept();
}

bool AppWindow::pressFocusedButton(QWidget* window, QKeyEvent* event)
{
    // Only plain Return or keypad Enter: any modifier other than the keypad one lets the key
    // through.
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) ||
        (event->modifiers() & ~Qt::KeypadModifier))
        return false;
    auto* button = qobject_cast<QPushButton*>(window->focusWidget());
    // A disabled, hidden or unfocused button is left alone, and the key goes to the default
    // handling.
    if (!button || !button->isEnabled() || !button->isVisible() || !button->hasFocus())
        return false;
    button->click();
    event->accept();
    return true;
}

void AppWindow::keyPressEvent(QKeyEvent* event)
{
    if (!pressFocusedButton(this, event))
        QMainWindow::keyPressEvent(event);
}
