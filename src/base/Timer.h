#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// A timer with the framework's semantics: a mode (off, single-shot, repeating) and a period in ms;
// setting either restarts the countdown from that moment.
class Timer : public QObject {
    Q_OBJECT
public:
    enum Mode { Off = 0, Once = 1, Repeating = 2 };

    explicit Timer(QObject* parent = nullptr, Mode mode = Off, int period = 1000);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    int period() const { return m_period; }
    void setPeriod(int ms);
    bool isActive() const { return m_timer.isActive(); }

    // Runs the action now, as if the timer had fired (tests and callers that want a tick at once).
    void fire();

    std::function<void()> action;

private:
    void restart();
    void onTimeout();

    QTimer m_timer;
    Mode m_mode = Off;
    int m_period = 1000;
};
