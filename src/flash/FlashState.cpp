/*
 * Returns the shared flash state to its zero values and deletes both overlay windows before
 * nulling their pointers.
 */
#include "flash/FlashState.h"

#include "flash/FlashOverlay.h"

namespace FlashState {

void reset()
{
    SuggestionNumber = UserScreenWidth = UserScreenHeight = Scale = TimerPeriod = Y = X = 0;
    Z = 0.0;
    R.reset();
    RTimeBetweenFlashes.reset();
    delete w.data();
    delete w1.data();
    w = nullptr;
    w1 = nullptr;
    Pause = Latch = false;
    TheText.clear();
    myColor = QColor(0, 0, 0);
    C = QColor(0, 0, 0);
}

} // namespace FlashState
