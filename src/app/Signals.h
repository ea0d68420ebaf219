#pragma once

class App;

// SIGTERM, SIGINT and the end of the desktop session run the normal shutdown, so nothing is lost.
namespace Signals {
void routeToQuit(App* app);
}
