#include "platform/InstanceWindow.h"

#include <QCloseEvent>

InstanceWindow::InstanceWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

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
