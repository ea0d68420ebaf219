#pragma once

#include "overlay/OverlayWindow.h"

class FlashOverlay : public OverlayWindow {
    Q_OBJECT
public:
    void WindowBoundsChanged() override;
    // Replace the window's content by the current message and make it visible.
    void drawwindow();
    void drawwindow1();
};
