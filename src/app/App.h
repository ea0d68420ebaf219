#pragma once

#include "desktop/ActivationToken.h"
#include "ui/MenuCommand.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

class MessageStore;
class PortalShortcuts;
class QDBusConnection;
class Windows;

// The application object: owner of the messages and the windows, start-up in its fixed order, the
// application-wide menu handlers, and the one way the program ends.
class App : public QObject {
    Q_OBJECT
public:
    App();
    ~App() override;
    static App* instance();

    MessageStore& messages() const { return *m_messages; }
    Windows& windows() const { return *m_windows; }

    void Event_Open();
    void CreateWindow();
    void Event_EnableMenuItems();

    // Application-wide menu commands; each returns whether it handled the command.
    bool _TimeOnScreenNormal_Action();
    bool _TimeOnScreenShorter_Action();
    bool _TimeOnScreenShortest_Action();
    bool handleMenuCommand(MenuCommand command);
    // File > Start at Login and File > Quit, the items the platform's application menu would hold.
    bool _FileStartAtLogin_Action();
    bool _FileQuit_Action();

    // A command from another start of the program: "activate" brings the control panel to the front,
    // with the launch's `token` where there is one; "toggle-pause", "pause" and "resume" act as the
    // pause keys do. Returns whether it was known.
    bool handleCommand(const QString& command, const ActivationToken& token = {});
    // Offers "toggle-pause" as a global shortcut of the desktop portal on `bus`, where it has the
    // interface; a press runs the command as a second start would. Ends with the shutdown.
    PortalShortcuts* offerPortalShortcuts(const QDBusConnection& bus);

    // Closes the control panel, which runs the shutdown sequence (signals, session end, quit). Asked
    // during the start-up (a message box there runs its own event loop), it runs once start-up ends.
    void requestQuit();
    // The shutdown sequence; run by the control panel's closing.
    void shutdown();

    // Ends the event loop at the end of shutdown; tests replace it.
    std::function<void()> quit;

private:
    void setTimeOnScreen(MenuCommand command);
    // Flashing goes on once a window that suspended it closes.
    void resumeFlashing();

    // The windows refer to the messages, so they go first.
    std::unique_ptr<MessageStore> m_messages;
    std::unique_ptr<Windows> m_windows;
    bool m_shuttingDown = false;
    bool m_starting = false;
    bool m_quitRequested = false;
    bool m_started = false;
    QList<std::pair<QString, ActivationToken>> m_early; // commands that came while start-up ran
    QPointer<PortalShortcuts> m_portal;
};
