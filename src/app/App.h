#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

// The application object: start-up in its fixed order, the application-wide menu handlers, and the
// one way the program ends.
class App : public QObject {
    Q_OBJECT
public:
    App();
    ~App() override;
    static App* instance();

    void Event_Open();
    void CreateWindow();
    void Event_EnableMenuItems();

    // Application-wide menu commands; each returns whether it handled the command.
    bool _TimeOnScreenNormal_Action();
    bool _TimeOnScreenShorter_Action();
    bool _TimeOnScreenShortest_Action();
    bool handleMenuCommand(const QString& name);

    // A command from another start of the program: "activate" brings the control panel to the front;
    // "toggle-pause", "pause" and "resume" act as the pause keys do. Returns whether it was known.
    bool handleCommand(const QString& command);

    // Closes the control panel, which runs the shutdown sequence (signals, session end, quit).
    void requestQuit();
    // The shutdown sequence; run by the control panel's closing.
    void shutdown();

    // Ends the event loop at the end of shutdown; tests replace it.
    std::function<void()> quit;

private:
    void setTimeOnScreen(const QString& name, int period);
    bool m_shuttingDown = false;
    bool m_started = false;
    QStringList m_early; // commands that came while start-up ran
};
