#include "ui/AppWindow.h"

#include "desktop/Accessibility.h"

#include <QCloseEvent>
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
