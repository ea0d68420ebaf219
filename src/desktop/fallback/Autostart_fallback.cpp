#include "desktop/Autostart.h"

// macOS (login items) and Windows (the Run key) have their own ways, not built yet: no menu item.
namespace Autostart {

bool supported()
{
    return false;
}

QString entryPath()
{
    return QString();
}

bool isEnabled()
{
    return false;
}

QString execValue(const QString& program)
{
    return program;
}

bool setEnabled(bool, QString* error)
{
    if (error)
        *error = QStringLiteral("starting at login is not supported here");
    return false;
}

} // namespace Autostart
