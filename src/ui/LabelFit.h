#pragma once

class QLabel;

// Widens a one-line label to the right, never past its window's edge, when its text would not show
// whole: the version text comes from the build and may be longer than the layout's placeholder.
void fitToText(QLabel* label);
