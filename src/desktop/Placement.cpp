#include "desktop/Placement.h"

#include "desktop/Displays.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace {
// A window's frame is known only once the window manager has framed it; before its first show,
// take the frame of another framed window of the program.
QMargins frameMargins(const QWidget* window)
{
    auto framed = [](const QWidget* w) -> QMargins {
        if (!w->isVisible() || !w->windowHandle() || w->windowFlags().testFlag(Qt::FramelessWindowHint))
            return {};
        return w->windowHandle()->frameMargins();
    };
    QMargins m = framed(window);
    if (!m.isNull())
        return m;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && !(m = framed(other)).isNull())
            return m;
    }
    return {};
}

// The display a window at `point` belongs to: the one holding that point, else the main one.
int displayAt(const QPoint& point)
{
    Displays& displays = Displays::instance();
    for (int i = 0; i < displays.displayCount(); ++i)
        if (displays.displayFrame(i).contains(point))
            return i;
    return 0;
}
} // namespace

namespace Placement {

QPoint origin()
{
    return Displays::instance().displayFrame(0).topLeft();
}

QRect fit(const QRect& client, const QMargins& frame, const QRect& area, int minHeight)
{
    if (area.isEmpty())
        return client;
    QRect r = client;
    const int room = area.height() - frame.top() - frame.bottom();
    if (r.height() > room)
        r.setHeight(qMax(minHeight, room));
    // Past the right or bottom edge first, then the left and top edges win, so that the title bar
    // and the top-left controls stay reachable on a display too small for the window.
    const int right = area.right() - frame.right();
    const int bottom = area.bottom() - frame.bottom();
    if (r.right() > right)
        r.moveRight(right);
    if (r.bottom() > bottom)
        r.moveBottom(bottom);
    if (r.left() < area.left() + frame.left())
        r.moveLeft(area.left() + frame.left());
    if (r.top() < area.top() + frame.top())
        r.moveTop(area.top() + frame.top());
    return r;
}

void moveClientTo(QWidget* window, int left, int top)
{
    const QPoint wanted = origin() + QPoint(left, top);
    const QRect area = Displays::instance().availableArea(displayAt(wanted));
    const QMargins frame = frameMargins(window);
    const bool stretchy = window->minimumHeight() < window->maximumHeight();
    if (stretchy && !area.isEmpty()) {
        const int room = area.height() - frame.top() - frame.bottom();
        if (window->minimumHeight() > room)
            window->setMinimumHeight(qMax(1, room));
    }
    const int minHeight = stretchy ? window->minimumHeight() : window->height();
    window->setGeometry(fit(QRect(wanted, window->size()), frame, area, minHeight));
}

QPoint clientPosition(const QWidget* window)
{
    return window->geometry().topLeft() - origin();
}

} // namespace Placement
