#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

// Window positions as the program counts them: the client area's top-left, measured from the main
// display's top-left (which need not be the virtual desktop's origin), and always placed where the
// window fits in the available area of its display.
namespace Placement {

// The main display's top-left in the virtual desktop.
QPoint origin();

// Moves the client area of `window` to (left, top), counted from the main display's top-left, then
// into the available area of the display it lands on. A window whose height can change is made
// shorter where the display is too short, down to its minimum height, and that minimum is lowered
// only when the display cannot hold it.
void moveClientTo(QWidget* window, int left, int top);

// The client area's top-left, counted from the main display's top-left.
QPoint clientPosition(const QWidget* window);

// `client` moved (and shortened, not below `minHeight`) so that it and its frame lie in `area`.
QRect fit(const QRect& client, const QMargins& frame, const QRect& area, int minHeight);

} // namespace Placement
