/*
 * While an OpenGuard lives, hold() queues every Qt message with its context, and the window
 * system's own standard-error output is held too. A fatal message prints the prefix and the open
 * failure as one line and ends the process. Otherwise the guard's end releases the held output and
 * replays the queued messages to the handler that was installed before.
 */
#include "desktop/DisplayChoice.h"

#include <QList>
#include <cstdio>
#include <cstdlib>

namespace {

struct Held {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString message;
};

QtMessageHandler s_previous = nullptr;
QString s_prefix;
QList<Held> s_held;

void hold(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        const QString said = DisplayChoice::releaseErrorOutput(false);
        const QByteArray line = (s_prefix + DisplayChoice::openFailure(said)).toLocal8Bit();
        std::fprintf(stderr, "%s\n", line.constData());
        // _Exit flushes no stream and runs no destructor, so the line is flushed first.
        std::fflush(stderr);
        std::_Exit(1);
    }
    s_held.append({type, context.file, context.line, context.function, context.category, message});
}

} // namespace

namespace DisplayChoice {

bool waylandSession()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

OpenGuard::OpenGuard(const QString& prefix)
{
    s_prefix = prefix;
    s_previous = qInstallMessageHandler(hold);
    holdErrorOutput();
}

OpenGuard::~OpenGuard()
{
    releaseErrorOutput(true);
    qInstallMessageHandler(s_previous);
    for (const Held& held : std::as_const(s_held)) {
        const QMessageLogContext context(held.file, held.line, held.function, held.category);
        if (s_previous)
            s_previous(held.type, context, held.message);
    }
    s_held.clear();
}

} // namespace DisplayChoice
