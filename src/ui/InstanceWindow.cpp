#include "ui/InstanceWindow.h"

#include "desktop/Accessibility.h"

#include <QCloseEvent>
#include <QShortcut>

InstanceWindow::InstanceWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    Accessibility::install(); // a screen reader meets a window here, not a plain pane
}

void InstanceWindow::closeWithKeys()
{
    QList<QKeySequence> keys{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence& platform : QKeySequence::keyBindings(QKeySequence::Close))
        if (!keys.contains(platform))
            keys << platform; // e.g. Ctrl+F4 on Windows
    for (const QKeySequence& k : std::as_const(keys))
        connect(new QShortcut(k, this), &QShortcut::activated, this, &QWidget::close);
}

InstanceWindow::~InstanceWindow()
{
    if (unregister)
        unregister();
}

void InstanceWindow::closeEvent(QCloseEvent* event)
{
    // The window keeps its name while its closing handler runs (the handler may reach it through
    // other windows); only then is it forgotten, and destroyed by WA_DeleteOnClose.
    Event_Close();
    if (unregister) {
        unregister();
        unregister = nullptr;
    }
    event->accept();
}
