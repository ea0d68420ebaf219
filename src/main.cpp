#include "app/App.h"
#include "app/AppIcon.h"
#include "app/CommandLine.h"
#include "base/Paths.h"
#include "desktop/ActivationToken.h"
#include "desktop/DisplayChoice.h"
#include "desktop/QtDialogs.h"
#include "desktop/QtDisplays.h"
#include "desktop/QtModifierKeys.h"
#include "desktop/ScreenLock.h"
#include "desktop/SingleInstance.h"
#include "desktop/TerminationRequests.h"
#include "flash/FlashScheduler.h"

#include <QApplication>
#include <QDBusConnection>
#include <cstdio>
#include <memory>

static void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Glimmerline"));
    // No display name: Qt would append it to every window title, and the titles are the program's words.
    QGuiApplication::setDesktopFileName(kApplicationId);
}

int main(int argc, char** argv)
{
    Paths::ignoreRelativeBaseDirectories();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine commandLine;
    commandLine.parse(arguments);
    if (!commandLine.opensWindows()) {
        // Answered on the terminal or by the running program: no display needed.
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Glimmerline"));
        return commandLine.answer();
    }

    const QString noDisplay = DisplayChoice::choose();
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr, "glimmerline: %s\n", noDisplay.toLocal8Bit().constData());
        return 1;
    }
    // Read before Qt's X11 connection takes DESKTOP_STARTUP_ID for itself.
    const ActivationToken launch = ActivationToken::fromEnvironment();
    std::unique_ptr<DisplayChoice::OpenGuard> guard =
        std::make_unique<DisplayChoice::OpenGuard>(QStringLiteral("glimmerline: "));
    QApplication application(argc, argv);
    guard.reset();
    nameApplication();

    // A second start brings the running program's control panel to the front and ends. The launch's
    // token goes with it: the window manager wants that proof before it lets a window to the front.
    SingleInstance instance(kApplicationId);
    if (!instance.claim()) {
        ActivationToken::removeFromEnvironment();
        QString error;
        const SingleInstance::Sent sent = instance.send(SingleInstance::kActivate, &error, launch);
        if (sent == SingleInstance::Sent::Delivered)
            return 0;
        if (sent == SingleInstance::Sent::Refused)
            std::fprintf(stderr, "glimmerline: the running Glimmerline does not know the command %s\n",
                         SingleInstance::kActivate.toLocal8Bit().constData());
        else
            std::fprintf(stderr, "glimmerline: the running Glimmerline did not answer (%s)\n",
                         error.toLocal8Bit().constData());
        return 1;
    }
    if (!instance.socketProblem().isEmpty()) {
        // Still runs: the lock keeps a second one away, and the bus, when there is one, reaches it.
        const QString reach =
            instance.servedOnBus()
                ? QStringLiteral("other starts reach this Glimmerline over the session bus only")
                : QStringLiteral("with no session bus either, a second start or glimmerline --toggle-pause "
                                 "cannot reach this Glimmerline");
        std::fprintf(stderr, "glimmerline: cannot make the socket %s (%s); %s\n",
                     instance.socketPath().toLocal8Bit().constData(),
                     instance.socketProblem().toLocal8Bit().constData(), reach.toLocal8Bit().constData());
    }

    QApplication::setWindowIcon(applicationIcon());
    QApplication::setQuitOnLastWindowClosed(false); // only the shutdown sequence ends the program

    // What asks the user, the displays and the modifier keys: made here, before anything asks.
    QtDialogs dialogs;
    QtDisplays displays;
    QtModifierKeys keys;
    Dialogs::install(&dialogs);
    Displays::install(&displays);
    ModifierKeys::install(&keys);

    App app;
    instance.setHandler([&app](const QString& command, const ActivationToken& token) {
        return app.handleCommand(command, token);
    });
    // Under Wayland the four keys reach us only while our window has the focus; the desktop's own
    // global shortcuts reach us always.
    if (DisplayChoice::waylandSession() && QDBusConnection::sessionBus().isConnected())
        app.offerPortalShortcuts(QDBusConnection::sessionBus());
    TerminationRequests::routeToQuit(&app, [&app] { app.endOnRequest(); });
    // Whoever stands at a locked desk must not read a message, and a blanked screen shows none anyway.
    ScreenLock lock;
    QObject::connect(&lock, &ScreenLock::lockedChanged, &app.scheduler(), &FlashScheduler::setScreenLocked);
    lock.watchScreenSavers(QDBusConnection::sessionBus());
    lock.watchLogin(QDBusConnection::systemBus(), qEnvironmentVariable("XDG_SESSION_ID"));
    // Xwayland's saver counts only X input, which a Wayland session mostly does not send it.
    if (!DisplayChoice::waylandSession())
        lock.watchDisplayServer();
    app.start();
    return QApplication::exec();
}
