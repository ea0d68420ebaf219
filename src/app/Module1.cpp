/*
 * Returns the Module1 namespace's shared values to their starting state, deleting the objects held
 * by w and w1.
 */
#include "app/Module1.h"

#include "flash/MyOverlayWindowMBS.h"

namespace Module1 {

void reset()
{
    SuggestionNumber = UserScreenWidth = UserScreenHeight = Scale = TimerPeriod = Y = X = 0;
    Z = 0.0;
    R.reset();
    RTimeBetweenFlashes.reset();
    // Both objects are deleted before their pointers are cleared, and deleting a null pointer does
    // nothing.
    delete w.data();
    delete w1.data();
    w = nullptr;
    w1 = nullptr;
    Pause = Latch = false;
    TheText.clear();
    myColor = QColor(0, 0, 0);
    C = QColor(0, 0, 0);
}

} // namespace Module1
