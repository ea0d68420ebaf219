/*
 * Returns the version numbers and texts compiled in from the build's definitions; nothing is
 * worked out at run time.
 */
#include "update/Version.h"

#include "BuildInfo.h"

namespace Version {
int major()
{
    return GLIMMERLINE_VERSION_MAJOR;
}
int minor()
{
    return GLIMMERLINE_VERSION_MINOR;
}
int bugFix()
{
    return GLIMMERLINE_VERSION_PATCH;
}
QString shortText()
{
    return QStringLiteral(GLIMMERLINE_VERSION_SHORT);
}
QString longText()
{
    return QStringLiteral(GLIMMERLINE_VERSION_LONG);
}
} // namespace Version
