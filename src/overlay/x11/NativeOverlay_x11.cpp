#include "overlay/NativeOverlay.h"

#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOverlay, "glimmerline.overlay", QtInfoMsg)

Qt::WindowFlags NativeOverlay::windowFlags()
{
    // Override-redirect: mapped and unmapped at once, above managed windows, no taskbar entry.
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint;
}

#ifdef GLIMMERLINE_HAVE_XCB
#include "desktop/DisplayChoice.h"
#include "overlay/x11/X11Presenter.h"
#ifdef GLIMMERLINE_HAVE_WAYLAND
#include "overlay/wayland/LayerShellPresenter.h"
#endif

std::unique_ptr<NativeOverlay::Presenter> NativeOverlay::openPresenter()
{
    std::unique_ptr<Presenter> presenter;
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return presenter;
#ifdef GLIMMERLINE_HAVE_WAYLAND
    // In a Wayland session the compositor's overlay layer, where it has one: Xwayland's windows
    // take clicks there, and some compositors put them under a full-screen window.
    if (DisplayChoice::waylandSession())
        presenter.reset(LayerShellPresenter::open());
    qCDebug(lcOverlay) << (presenter ? "frames in the compositor's overlay layer" : "frames in X windows");
#endif
    if (!presenter)
        presenter.reset(X11Presenter::open());
    return presenter;
}

#else

std::unique_ptr<NativeOverlay::Presenter> NativeOverlay::openPresenter()
{
    return nullptr;
}

#endif
