/*
 * Sets up the fixed-size Help window and hands it out through Instance<Help>. On close, if the
 * control panel exists, its flash timer goes back to Multiple mode.
 */
#include "help/Help.h"

#include "flash/Window1.h"

Help::Help() : InstanceWindow(nullptr, Qt::Window | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Help"));
    setFixedSize(350, 348);
}

Help* Help::instance()
{
    return Instance<Help>::get();
}

Help* Help::existing()
{
    return Instance<Help>::existing();
}

void Help::Event_Close()
{
    if (Window1* panel = Window1::existing())
        panel->FlashTimer->setMode(Timer::Multiple);
}
