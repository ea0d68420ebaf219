#pragma once

#include <QString>

// The window system is chosen before the application object exists, and a display that cannot be
// opened ends the program with one line of our own instead of Qt's abort. One implementation per
// platform.
namespace DisplayChoice {

// Selects the platform plugin; returns why no display can be used, or an empty text.
QString choose();
// Whether the user's session is a Wayland one (WAYLAND_DISPLAY is set, or the session says so): there
// the program runs through XWayland, its windows are shown late and the key state of other programs
// stays hidden from it.
bool waylandSession();
// Why the application object could not open the display, for the line on standard error; `said` is
// what the window system's library wrote to standard error meanwhile.
QString openFailure(const QString& said);

// Holds back what the window system's library writes to standard error itself (Xlib does) while the
// display is being opened; the end returns it, and passes it on when `passOn`.
void holdErrorOutput();
QString releaseErrorOutput(bool passOn);

// While it lives, Qt's messages are held back; a fatal one (the display or the platform plugin
// failed) prints `prefix` and openFailure() as one line and ends the process with status 1. Its end
// passes the held messages on.
class OpenGuard {
public:
    explicit OpenGuard(const QString& prefix);
    ~OpenGuard();
    OpenGuard(const OpenGuard&) = delete;
    OpenGuard& operator=(const OpenGuard&) = delete;
};

} // namespace DisplayChoice
