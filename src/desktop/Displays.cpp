/*
 * Holds the installed Displays, owned by the caller; instance() stops the program when none is
 * installed.
 */
#include "desktop/Displays.h"

#include <QtGlobal>
#include <utility>

namespace {
Displays* s_displays = nullptr;
} // namespace

Displays& Displays::instance()
{
    if (!s_displays)
        qFatal("No displays installed: start-up installs them before anything asks");
    return *s_displays;
}

Displays* Displays::install(Displays* displays)
{
    return std::exchange(s_displays, displays);
}
