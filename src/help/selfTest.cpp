/*
 * Sets up the fixed-size "Self Test" window and hands it out through Instance<selfTest>.
 */
#include "help/selfTest.h"

selfTest::selfTest() : InstanceWindow(nullptr, Qt::Window | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Self Test"));
    setFixedSize(231, 99);
}

selfTest* selfTest::instance()
{
    return Instance<selfTest>::get();
}
