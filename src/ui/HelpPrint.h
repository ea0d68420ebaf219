#pragma once

#include <QString>

class QDateTime;
class QWidget;

// Prints the help window's text page by page with a footer on every page, through the print dialog
// (nothing is printed when it is cancelled). The help window is created if it is not open.
void printHelp(QWidget* parent);

// The footer's time stamp: short time, ", ", short date, in the user's locale.
QString helpTimeStamp(const QDateTime& when);
