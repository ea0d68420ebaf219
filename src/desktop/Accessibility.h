#pragma once

#include <QAccessible>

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

} // namespace Accessibility
