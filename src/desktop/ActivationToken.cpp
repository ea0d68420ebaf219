#include "desktop/ActivationToken.h"

#include <QGuiApplication>
#include <QWidget>

namespace {
const char* const kActivationTokenVariable = "XDG_ACTIVATION_TOKEN";
const char* const kStartupIdVariable = "DESKTOP_STARTUP_ID";
} // namespace

ActivationToken ActivationToken::fromEnvironment()
{
    return {qEnvironmentVariable(kActivationTokenVariable), qEnvironmentVariable(kStartupIdVariable)};
}

void ActivationToken::removeFromEnvironment()
{
    qunsetenv(kActivationTokenVariable);
    qunsetenv(kStartupIdVariable);
}

void ActivationToken::present(QWidget* window) const
{
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    // Launchers of X11 programs under a Wayland compositor may hand over only one of the two.
    const QString wanted = wayland ? activationToken : startupId;
    const QString id = wanted.isEmpty() ? (wayland ? startupId : activationToken) : wanted;
    if (!id.isEmpty()) {
        if (wayland)
            qputenv(kActivationTokenVariable, id.toUtf8()); // taken by the next activation request
        else
            StartupNotice::announce(window, id);
    }
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    // Ends the launcher's "starting" feedback: the launch has its window.
    if (!id.isEmpty() && !wayland)
        StartupNotice::complete(window, id);
}
