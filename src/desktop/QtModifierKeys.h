#pragma once

#include "desktop/ModifierKeys.h"

// The modifier keys as the window system reports them, or as Qt asks it.
class QtModifierKeys : public ModifierKeys {
public:
    State keyState() override;
    bool watchKeys(std::function<void()> changed) override;
};
