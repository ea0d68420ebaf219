#pragma once

#include <functional>
#include <memory>

// The display server's own screen saver (the X server's blanking after its idle time, or `xset s
// activate`): whether it is on, told at every change.
class ScreenSaverWatch {
public:
    virtual ~ScreenSaverWatch() = default;
    // Calls `changed` on the GUI thread with the saver's state now, then at every change; null where
    // the display server has no saver to watch.
    static std::unique_ptr<ScreenSaverWatch> start(std::function<void(bool on)> changed);
};
