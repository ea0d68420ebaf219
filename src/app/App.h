#pragma once

#include "desktop/ActivationToken.h"
#include "settings/Settings.h"
#include "text/TextEngine.h"
#include "ui/MenuCommand.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

class FlashOverlay;
namespace NativeOverlay {
class Presenter;
}
class FlashScheduler;
class MessageStore;
class PortalShortcuts;
class QDBusConnection;
class QScreen;
class QTimer;
class SettingsSaver;
class WindowKeeper;

// The application: it owns the settings, the flash scheduler, the overlays, the messages and the
// windows' keeper, runs the start-up in its fixed order and is the one way the program ends.
class App : public QObject {
    Q_OBJECT
public:
    // Without text engines of the caller's (tests), the real ones.
    explicit App(TextEngine::Factory textEngines = nullptr);
    ~App() override;

    // Reads the settings, makes the overlays, loads the messages and opens the control panel.
    void start();

    MessageStore& messages() const { return *m_messages; }
    WindowKeeper& windows() const { return *m_windows; }

    Settings& settings() { return m_settings; }
    SettingsSaver& settingsSaver() { return *m_settingsSaver; }
    FlashScheduler& scheduler() { return *m_scheduler; }

    // The commands no window handled; returns whether it handled the command.
    bool handleMenuCommand(MenuCommand command);
    // Before a menu shows: the items the application always offers.
    void enableMenuItems();

    // A command from another start of the program: "activate" brings the control panel to the front,
    // with the launch's `token` where there is one; "toggle-pause", "pause" and "resume" act as the
    // pause keys do. Returns whether it was known.
    bool handleCommand(const QString& command, const ActivationToken& token = {});
    // Offers "toggle-pause" as a global shortcut of the desktop portal on `bus`, where it has the
    // interface; a press runs the command as a second start would. Ends with the shutdown.
    PortalShortcuts* offerPortalShortcuts(const QDBusConnection& bus);

    // Closes the control panel, which runs the shutdown sequence (File > Quit). Asked during the
    // start-up, or while a dialog's own event loop runs, it runs once they have ended.
    void requestQuit();
    // A request to end from outside (a signal, the session's end): whatever dialog or box is open ends
    // as Cancel would, none waits for anyone any more, and the shutdown runs.
    void endOnRequest();
    // The shutdown sequence; run by the control panel's closing.
    void shutdown();

    // Ends the event loop at the end of shutdown; tests replace it.
    std::function<void()> quit;

    // One overlay per display, `size` large, empty and shown (which maps nothing).
    void createOverlays(QSize size);
    // The displays changed (a size, a place, one added or removed): the overlays, the font scale and so
    // the next flash's layout follow the main display's available area again, and the external overlay
    // exists while exactly two displays do.
    void followDisplays();

private:
    // A new overlay at `display`'s corner, `size` large; false (told to the user) when it cannot be made.
    bool createOverlay(FlashOverlay* overlay, int display, QSize size);
    // Runs followDisplays() once after each burst of the screens' changes.
    void watchDisplays();
    void watchScreen(QScreen* screen);
    void setTimeOnScreen(MenuCommand command);
    void toggleStartAtLogin();

    // Tells the user that the settings could not be saved, once until a save succeeds again.
    void tellSettingsNotSaved(const QString& message);

    Settings m_settings;
    SettingsSaver* m_settingsSaver;
    bool m_settingsFailureTold = false;
    FlashScheduler* m_scheduler;
    TextEngine::Factory m_textEngines;
    std::unique_ptr<NativeOverlay::Presenter> m_presenter; // null where Qt's windows show the frames
    QPointer<FlashOverlay> m_mainOverlay;
    QPointer<FlashOverlay> m_externalOverlay;
    // The windows refer to the messages, so they go first.
    std::unique_ptr<MessageStore> m_messages;
    std::unique_ptr<WindowKeeper> m_windows;
    bool m_shuttingDown = false;
    bool m_starting = false;
    bool m_quitRequested = false;
    bool m_started = false;
    QTimer* m_displaysChanged = nullptr;
    QList<std::pair<QString, ActivationToken>> m_early; // commands that came while start-up ran
    QPointer<PortalShortcuts> m_portal;
    // What the menus' handlers call: this App until it goes.
    std::shared_ptr<App*> m_menuTarget = std::make_shared<App*>(this);
};
