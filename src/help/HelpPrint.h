#pragma once

class QWidget;

// Prints the help window's text page by page with a footer on every page.
void printHelp(QWidget* parent);
