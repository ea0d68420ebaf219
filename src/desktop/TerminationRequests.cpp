/*
 * Sends both the session manager's request to commit data and the system's termination signals to
 * `quit`; the session manager passed along is not used.
 */
#include "desktop/TerminationRequests.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace TerminationRequests {

void routeToQuit(QObject* context, const std::function<void()>& quit)
{
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, context,
                     [quit](QSessionManager&) { quit(); });
    routeTerminationSignals(context, quit);
}

} // namespace TerminationRequests
