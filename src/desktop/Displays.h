#pragma once

#include <QRect>

// The displays as they are now, those of the main one's X screen only; display 0 is the main one.
// main installs the Qt one before anything asks; tests install a scripted stand-in.
class Displays {
public:
    virtual ~Displays() = default;

    virtual int displayCount() = 0;
    virtual QRect displayFrame(int index) = 0;
    virtual QRect availableArea(int index) = 0;

    // The displays start-up installed.
    static Displays& instance();
    // Makes `displays` (kept by the caller) the ones everything asks; returns the previous ones.
    static Displays* install(Displays* displays);
};
