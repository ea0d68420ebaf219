#pragma once

#include <QString>

class QWidget;

// What a launcher hands the program it starts so that the window system lets the program's window
// come to the front: focus-stealing prevention may refuse an activation without it. Wayland's
// activation token and the X11 startup notification id; either may be empty. Under Xwayland the
// token reaches the compositor as the panel's startup id, which mutter matches with the tokens it
// issued; weston 10 acts on no activation request of an X window, token or not.
struct ActivationToken {
    QString activationToken; // XDG_ACTIVATION_TOKEN
    QString startupId;       // DESKTOP_STARTUP_ID

    bool isEmpty() const { return activationToken.isEmpty() && startupId.isEmpty(); }
    bool operator==(const ActivationToken&) const = default;

    // The launch's token, as the environment holds it. Read it before the application object exists:
    // Qt's X11 connection takes DESKTOP_STARTUP_ID from the environment for itself.
    static ActivationToken fromEnvironment();
    // A token is good for one activation: nothing this process starts may reuse it.
    static void removeFromEnvironment();

    // Brings `window` to the front, un-minimised, with the token as the proof that the user asked.
    void present(QWidget* window) const;
};

// The X11 side of a startup notification: tells the window manager that `window` belongs to the
// launch `startupId` (its _NET_STARTUP_ID) and that the launch is complete. Nothing elsewhere.
namespace StartupNotice {
void announce(QWidget* window, const QString& startupId);
void complete(QWidget* window, const QString& startupId);
} // namespace StartupNotice
