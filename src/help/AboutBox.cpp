/*
 * Sets up the fixed-size "About..." window and hands it out through Instance<AboutBox>.
 */
#include "help/AboutBox.h"

AboutBox::AboutBox() : InstanceWindow(nullptr, Qt::Window | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("About..."));
    setFixedSize(250, 334);
}

AboutBox* AboutBox::instance()
{
    return Instance<AboutBox>::get();
}
