#pragma once

#include <functional>

// The four modifiers of the pause shortcut, read from the global key state. main makes the real one
// and App hands it to the flash scheduler; tests install a scripted stand-in.
class ModifierKeys {
public:
    struct State {
        bool ctrl = false;
        bool alt = false;
        bool super = false; // the Super (Windows-logo) key
        bool shift = false;
    };

    virtual ~ModifierKeys() = default;

    virtual State keyState() = 0;
    // Calls `changed` after every change of the key state, where the window system tells of each one;
    // returns false where it does not (the key state must then be polled).
    virtual bool watchKeys(std::function<void()> /*changed*/) { return false; }

    // The keys start-up installed.
    static ModifierKeys& instance();
    // Makes `keys` (kept by the caller) the ones everything reads; returns the previous ones.
    static ModifierKeys* install(ModifierKeys* keys);
};
