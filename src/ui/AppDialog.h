#pragma once

#include <QDialog>

// A small window of the program (About, Self Test): Qt's dialog, which Escape closes and where Return
// presses the default button, that the window manager places like the program's other windows (Qt
// would centre it) and the close-window keys close too. Return also presses a focused button that is
// not the default: a dialog without a default one (About) has nothing for Return until a button
// has the focus.
class AppDialog : public QDialog {
    Q_OBJECT
public:
    AppDialog();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
