#include "platform/desktop/Signals.h"

namespace Signals {

// Windows ends a program through the session (handled in common) or by closing its windows.
void routeTerminationSignals(QObject*, const std::function<void()>&) {}

} // namespace Signals
