/*
 * Picks the X11 platform before the application connects, and explains a display that cannot be
 * reached. holdErrorOutput and releaseErrorOutput bracket a step whose error output should be
 * kept. The first points descriptor 2 at a temporary file; the second restores it and returns what
 * was written there, so that openFailure can quote it. A release without a successful hold returns
 * empty.
 */
#include "desktop/DisplayChoice.h"

#include <QByteArray>
#include <cstdio>
#include <unistd.h>

// A Wayland client may not place its windows, keep them above others or read the global key state,
// so on a Wayland session the program always runs through XWayland.
QString DisplayChoice::choose()
{
    // Works only because Qt reads this variable when it chooses its platform; a wayland choice, or
    // none, becomes xcb.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform.startsWith("wayland"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    else if (!platform.startsWith("xcb"))
        return {}; // another platform chosen on purpose (offscreen)
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return {};
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("no X display (DISPLAY is not set): on Wayland, Glimmerline runs through "
                              "XWayland, and this session does not offer it");
    return QStringLiteral("no display (DISPLAY is not set): start Glimmerline from a desktop session");
}

QString DisplayChoice::openFailure(const QString& said)
{
    // The first non-empty line, trimmed: "\n  could not connect\nmore" gives "could not connect".
    const QString reason = said.section(QLatin1Char('\n'), 0, 0, QString::SectionSkipEmpty).trimmed();
    if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb"))
        return QStringLiteral("cannot open the X display \"%1\" (%2)")
            .arg(qEnvironmentVariable("DISPLAY"),
                 reason.isEmpty() ? QStringLiteral("not running, or it refused the connection") : reason);
    return QStringLiteral("cannot open the display with the \"%1\" platform")
        .arg(qEnvironmentVariable("QT_QPA_PLATFORM"));
}

namespace {
int s_savedError = -1;
std::FILE* s_held = nullptr;
} // namespace

void DisplayChoice::holdErrorOutput()
{
    s_held = std::tmpfile();
    if (!s_held)
        return;
    // Flushed first so output buffered before the hold still reaches the real error output.
    std::fflush(stderr);
    s_savedError = ::dup(STDERR_FILENO);
    ::dup2(::fileno(s_held), STDERR_FILENO);
}

QString DisplayChoice::releaseErrorOutput(bool passOn)
{
    if (!s_held)
        return {};
    // Flushed so that what was buffered during the hold lands in the file before the descriptor
    // goes back.
    std::fflush(stderr);
    ::dup2(s_savedError, STDERR_FILENO);
    ::close(s_savedError);
    QByteArray said;
    std::rewind(s_held);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, s_held)) > 0;)
        said.append(buffer, qsizetype(n));
    std::fclose(s_held);
    s_held = nullptr;
    if (passOn && !said.isEmpty()) {
        std::fwrite(said.constData(), 1, size_t(said.size()), stderr);
        std::fflush(stderr);
    }
    return QString::fromLocal8Bit(said);
}
