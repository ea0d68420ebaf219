#include "app/App.h"
#include "app/AppIcon.h"
#include "app/Signals.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // A Wayland client may not place its windows, keep them above others or read the global key
    // state; XWayland can.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimmerline"));
    // No display name: Qt would append it to every window title, and the titles are the program's words.
    QApplication::setDesktopFileName(QStringLiteral("app.glimmerline.Glimmerline"));
    QApplication::setWindowIcon(applicationIcon());
    QApplication::setQuitOnLastWindowClosed(false); // only the shutdown sequence ends the program

    App app;
    Signals::routeToQuit(&app);
    app.Event_Open();
    return QApplication::exec();
}
