/*
 * Defines printHelp with the header's signature, taking a parent widget.
 */
#include "help/HelpPrint.h"

void printHelp(QWidget*) {}
