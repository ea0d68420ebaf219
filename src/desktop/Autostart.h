#pragma once

#include <QString>

// Starting the program when the user logs in. On Linux desktops this is an XDG autostart entry
// named after the application's desktop file; whether it is on is read from that entry alone.
namespace Autostart {

bool supported();
// Where the entry lives; empty where starting at login is not supported.
QString entryPath();
bool isEnabled();
// Writes or removes the entry. False, with `error` saying why, when that failed.
bool setEnabled(bool on, QString* error = nullptr);
// The value of an entry's Exec key that runs `program`.
QString execValue(const QString& program);

} // namespace Autostart
