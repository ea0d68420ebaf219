#include "desktop/ScreenSaverWatch.h"

// The system's lock and screen saver reach us over the session bus here, if at all.
std::unique_ptr<ScreenSaverWatch> ScreenSaverWatch::start(std::function<void(bool)>)
{
    return nullptr;
}
