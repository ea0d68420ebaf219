#pragma once

#include "platform/kit/OverlayWindowMBS.h"

class MyOverlayWindowMBS : public OverlayWindowMBS {
    Q_OBJECT
public:
    void WindowBoundsChanged() override;
    // Replace the window's content by the current message and make it visible.
    void drawwindow();
    void drawwindow1();
};
