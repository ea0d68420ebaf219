#pragma once

#include <QWidget>

// A window of the program: a screen reader meets it as a window, its closing handler runs as it
// closes, and `closed` tells whoever keeps it that it is going.
class AppWindow : public QWidget {
    Q_OBJECT
public:
    explicit AppWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);

signals:
    // After the closing handler, while the window still exists.
    void closed();

protected:
    // What the window does as it closes.
    virtual void handleClose() {}
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Return or Enter that the focused push button let through presses it, as Space does. Qt's
    // buttons take them only in dialogs. True when it pressed one.
    bool pressFocusedButton(QKeyEvent* event);
    // Escape and the platform's close-window keys (Ctrl+W) close this window, as in a dialog.
    void closeWithKeys();
};
