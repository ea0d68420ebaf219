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

// Makes the menu bar or menu `menu` and its items speak through the program's own interfaces, made
// before any item is added: a checkable item is then read as a check box with its state, on or off.
// (Qt has no role that reaches AT-SPI as a check menu item, and says nothing of an item that is off.)
void exposeMenu(QWidget* menu);

// Makes the checkable item `action` one of a set of choices: it is read as a radio button.
void markAsChoice(QAction* action);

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
