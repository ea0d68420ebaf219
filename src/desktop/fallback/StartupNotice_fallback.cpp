#include "desktop/ActivationToken.h"

// Startup notification is X11's; other systems bring a window forward without it.
namespace StartupNotice {
void announce(QWidget*, const QString&) {}
void complete(QWidget*, const QString&) {}
} // namespace StartupNotice
