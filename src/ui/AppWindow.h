#pragma once

#include <QKeySequence>
#include <QList>
#include <QMainWindow>

// A main window of the program (the control panel, the maintenance window, the help): a screen
// reader meets it as a window, its closing handler runs as it closes, and `closed` tells whoever
// keeps it that it is going.
class AppWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit AppWindow(Qt::WindowFlags flags);

    // The platform's close-window keys (Ctrl+W, and e.g. Ctrl+F4 where that is the binding).
    static QList<QKeySequence> closeWindowKeys();
    // Return or Enter that the focused push button of `window` let through presses it, as Space
    // does; Qt's buttons take them only as a dialog's default. True when it pressed one.
    static bool pressFocusedButton(QWidget* window, QKeyEvent* event);

signals:
    // After the closing handler, while the window still exists.
    void closed();

protected:
    // What the window does as it closes.
    virtual void handleClose() {}
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Escape and the close-window keys close this window, as in a dialog.
    void closeWithKeys();
};
