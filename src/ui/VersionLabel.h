#pragma once

class QLabel;

// Shows the long version text in `label` (the About box's and the Self Test window's), widened to
// fit it. Its accessible name says what it is: a screen reader reads out a dialog's labels of three
// words or more as the dialog opens, and the version alone is shorter ("Version:" beside it is a
// label of its own).
void showVersion(QLabel* label);
