#pragma once

#include <QString>

class QDateTime;
class QTextDocument;
class QWidget;

// Prints the help window's text page by page with a footer on every page, through the print dialog
// (nothing is printed when it is cancelled).
void printHelpText(const QTextDocument& text, QWidget* parent);

// The footer's time stamp: short time, ", ", short date, in the user's locale.
QString helpTimeStamp(const QDateTime& when);
