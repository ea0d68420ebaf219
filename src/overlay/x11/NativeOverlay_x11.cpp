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
#include "overlay/x11/X11Presenter.h"
#include <memory>

NativeOverlay::Presenter* NativeOverlay::Presenter::instance()
{
    static std::unique_ptr<X11Presenter> presenter;
    static bool tried = false;
    if (!tried && qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
        tried = true;
        presenter.reset(X11Presenter::open());
        // Ends the thread and the connection with the application, not at exit.
        QObject::connect(qGuiApp, &QObject::destroyed, [] { presenter.reset(); });
    }
    return presenter.get();
}

#else

NativeOverlay::Presenter* NativeOverlay::Presenter::instance()
{
    return nullptr;
}

#endif
