#pragma once

#include <functional>

class QObject;

// The requests to end the program from outside: the end of the desktop session and, where the
// system has them, the termination signals (SIGTERM, SIGINT, SIGHUP). Each runs `quit` in the event
// loop, as often as it comes, while `context` lives.
namespace TerminationRequests {
void routeToQuit(QObject* context, const std::function<void()>& quit);
// The system's part: its termination signals, if any.
void routeTerminationSignals(QObject* context, const std::function<void()>& quit);
} // namespace TerminationRequests
