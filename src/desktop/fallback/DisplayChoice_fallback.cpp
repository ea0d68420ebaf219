#include "desktop/DisplayChoice.h"

// macOS and Windows: one window system, always there in a desktop session.
QString DisplayChoice::choose()
{
    return {};
}

QString DisplayChoice::openFailure(const QString&)
{
    return QStringLiteral("cannot reach the window system");
}

void DisplayChoice::holdErrorOutput() {}

QString DisplayChoice::releaseErrorOutput(bool)
{
    return {};
}
