#pragma once

#include <QAccessible>
#include <functional>

class QWidget;

// What a screen reader meets: the program's own windows announce themselves as windows (not as
// plain panes), and helpers that no user sees stay out of the tree.
namespace Accessibility {

// Makes every top-level window of class `AppWindow` report the Window role (a "frame" over
// AT-SPI). Installed once; harmless to call again.
void install();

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
