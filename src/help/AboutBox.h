/*
 * Declares the About window, an InstanceWindow with a static accessor.
 */
#pragma once

#include "platform/InstanceWindow.h"

class AboutBox : public InstanceWindow {
    Q_OBJECT
public:
    AboutBox();
    static AboutBox* instance();
};
