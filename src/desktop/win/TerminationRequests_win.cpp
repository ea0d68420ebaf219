#include "desktop/TerminationRequests.h"

namespace TerminationRequests {

// Windows ends a program through the session (handled in common) or by closing its windows.
void routeTerminationSignals(QObject*, const std::function<void()>&) {}

} // namespace TerminationRequests
