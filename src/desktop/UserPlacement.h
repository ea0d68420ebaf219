#pragma once

#include <QObject>
#include <QPoint>
#include <chrono>

class QWidget;

// Where the user wants a window, which is not always where the window system shows it: a tiling or
// placing window manager may put a newly shown window somewhere else than the program asked (sway
// centres a floating window). That place is the window system's choice and must not replace the
// user's. A move the program makes is what it asks for; a move the window system reports right after
// the window is shown (before the window first has the focus, or within the settle time) is its own
// placement; one it reports later is the user's.
class UserPlacement : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSettleTime{1500};

    explicit UserPlacement(QWidget* window, std::chrono::milliseconds settleTime = kSettleTime);

    // The client area's top-left in the virtual desktop: the window's own, unless the window system
    // placed the window elsewhere than asked and the user has not moved it since.
    QPoint topLeft() const;
    // The window system's placement counts as over: later moves it reports are the user's.
    void settle();

signals:
    // The window moved, by whoever.
    void moved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool settling() const;

    QWidget* m_window;
    std::chrono::milliseconds m_settleTime;
    std::chrono::steady_clock::time_point m_shownAt{};
    QPoint m_asked;
    bool m_placedBySystem = false;
};
