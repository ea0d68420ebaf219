/*
 * Declares the help window, its two accessors and its close handler.
 */
#pragma once

#include "platform/InstanceWindow.h"

// The help window.
class Help : public InstanceWindow {
    Q_OBJECT
public:
    Help();
    static Help* instance();
    static Help* existing();
    void Event_Close() override;
};
