#include "desktop/TerminationRequests.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int s_pipe[2] = {-1, -1};

// Only a write is safe in a signal handler; the event loop reads it and runs the shutdown.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(s_pipe[1], &byte, 1);
}
} // namespace

namespace TerminationRequests {

void routeTerminationSignals(QObject* context, const std::function<void()>& quit)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_pipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, context);
    // Every signal asks again: the shutdown runs once, whenever the program can run it.
    QObject::connect(notifier, &QSocketNotifier::activated, context, [quit] {
        char byte;
        [[maybe_unused]] ssize_t n = ::read(s_pipe[0], &byte, 1);
        quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

} // namespace TerminationRequests
