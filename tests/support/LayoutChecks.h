#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// What a user sees of a window's controls, checked from the widgets themselves and never from their
// names, so that a window's layout is stated once, in its own code. A control is a visible child widget;
// plain widgets and group boxes are also looked into. Helpers the program keeps from the user (left
// out of the accessibility tree: beyond the window's edge, or drawing nothing) are no controls here.
namespace LayoutChecks {

// The window's controls in reading order: line by line from the top, each line from the left.
QList<QWidget*> controls(QWidget* window);
// The words a control shows: a label's text, a button's caption, a group box's title.
QString caption(const QWidget* control);
// A control as a fault report names it: its kind, caption and place in the window.
QString describe(const QWidget* control);

// Each check returns its faults, one line each; none when the window passes.
// Every control lies inside its window's client area, and inside the box it belongs to.
QStringList outsideTheWindow(QWidget* window);
// No two controls side by side in one window or box cover each other.
QStringList overlaps(QWidget* window);
// Each label's, button's, check box's and group box's words fit its width and height in its font.
QStringList clippedCaptions(QWidget* window);
// Tab visits every focusable control once, in reading order. Shows and activates the window.
QStringList tabOrder(QWidget* window);

struct Check {
    const char* name;
    QStringList (*run)(QWidget* window);
};
// The four checks, for a table of cases.
const QList<Check>& all();
QStringList run(const QString& check, QWidget* window);

// A fault of the program that is known and reported but not mended yet: a fault whose text holds
// every part of `parts`, in the cases whose data tag starts with `dataTag`.
struct KnownFault {
    QString dataTag;
    QStringList parts;
    const char* reason;
};
// Fails the running test with every fault, except that each known fault of the running case is an
// expected failure (and fails as an unexpected pass once it is mended).
void verify(QStringList faults, const QList<KnownFault>& known = {});

} // namespace LayoutChecks
