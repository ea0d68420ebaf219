#pragma once

#include "desktop/Displays.h"

// The displays as Qt's screens list them.
class QtDisplays : public Displays {
public:
    int displayCount() override;
    QRect displayFrame(int index) override;
    QRect availableArea(int index) override;
};
