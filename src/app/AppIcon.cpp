#include "app/AppIcon.h"

QIcon applicationIcon()
{
    // Resources of a static library are absent until initialised by name.
    Q_INIT_RESOURCE(app);
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/glimmerline-%1.png").arg(size), QSize(size, size));
    return icon;
}
