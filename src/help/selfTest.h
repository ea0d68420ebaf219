/*
 * Declares the Self Test window, an InstanceWindow with a static accessor.
 */
#pragma once

#include "platform/InstanceWindow.h"

class selfTest : public InstanceWindow {
    Q_OBJECT
public:
    selfTest();
    static selfTest* instance();
};
