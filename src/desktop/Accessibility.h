#pragma once

#include <QAccessible>
#include <functional>

class QAction;
class QWidget;

// What a screen reader meets: the program's own windows announce themselves as windows (not as
// plain panes), and helpers that no user sees stay out of the tree.
namespace Accessibility {

// Makes every top-level window of class `AppWindow` report the Window role (a "frame" over
// AT-SPI). Installed once; harmless to call again.
void install();

// Makes the window `window` report the Dialog role instead: a screen reader then reads the texts of
// its labels as it opens, not only the control that has the focus.
void markAsDialog(QWidget* window);

// Makes the checkable menu item `action` report that it is checkable and whether it is checked, so
// that a screen reader says whether it is on or off. (Qt has no role that reaches AT-SPI as a check
// menu item.)
void exposeAsCheckItem(QAction* action);

// Leaves `widget` and everything in it out of the accessibility tree of its window.
void hide(QWidget* widget);
bool isHidden(const QWidget* widget);

// Gives every widget of the class `className` (its most derived Q_OBJECT class) the interface
// `make` builds. Registered before the first such widget is created.
using Maker = std::function<QAccessibleInterface*(QWidget*)>;
void registerClass(const char* className, Maker make);

// `widget` speaks as `role` (e.g. Notification: a screen reader reads it out when it is shown), with
// its accessible name and description.
void setRole(QWidget* widget, QAccessible::Role role);

} // namespace Accessibility
