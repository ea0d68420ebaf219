/*
 * Makes SIGTERM, SIGINT, SIGHUP and the session manager's commit request all end in
 * App::requestQuit. On Unix the signal handler only writes one byte to a socket pair, and a
 * notifier on the other end reads it in the event loop.
 */
#include "app/Signals.h"

#include "app/App.h"

#include <QGuiApplication>
#include <QSessionManager>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int s_pipe[2] = {-1, -1};

void onSignal(int)
{
    // write() may be called from a signal handler; Qt calls may not, so the handler does nothing
    // else.
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(s_pipe[1], &byte, 1);
}
} // namespace
#endif

namespace Signals {

void routeToQuit(App* app)
{
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, app, [app](QSessionManager&) {
        app->requestQuit();
    });
#ifdef Q_OS_UNIX
    // If this fails, no handler is installed and the signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_pipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, app);
    // Every signal asks again: the shutdown runs once, whenever the program can run it.
    QObject::connect(notifier, &QSocketNotifier::activated, app, [app] {
        char byte;
        [[maybe_unused]] ssize_t n = ::read(s_pipe[0], &byte, 1);
        app->requestQuit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // A system call interrupted by one of these signals resumes instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
#endif
}

} // namespace Signals
