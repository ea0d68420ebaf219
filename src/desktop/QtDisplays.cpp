#include "desktop/QtDisplays.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
// The displays of the X screen the program runs on, the main one first. A server with several X
// screens (a multi-head server, Xvfb -screen 0 -screen 1) gives each its own virtual desktop with
// coordinates of its own, and Qt lists them all; the overlays and the control panel live on the main
// display's, so only its displays count.
QList<QScreen*> displays()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {};
    // Qt lists the primary screen first on X11 but not everywhere; keep the main display at 0.
    QList<QScreen*> screens = primary->virtualSiblings();
    screens.removeAll(primary);
    screens.prepend(primary);
    return screens;
}

QScreen* screenAt(int index)
{
    const QList<QScreen*> screens = displays();
    return index >= 0 && index < screens.size() ? screens.at(index) : nullptr;
}
} // namespace

int QtDisplays::displayCount()
{
    return int(displays().size());
}

QRect QtDisplays::displayFrame(int index)
{
    QScreen* screen = screenAt(index);
    return screen ? screen->geometry() : QRect();
}

QRect QtDisplays::availableArea(int index)
{
    QScreen* screen = screenAt(index);
    return screen ? screen->availableGeometry() : QRect();
}
