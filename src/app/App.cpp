#include "app/App.h"

#include "desktop/Autostart.h"
#include "desktop/Dialogs.h"
#include "desktop/Displays.h"
#include "desktop/ModifierKeys.h"
#include "desktop/PortalShortcuts.h"
#include "flash/FlashChoices.h"
#include "flash/FlashOverlay.h"
#include "flash/FlashScheduler.h"
#include "messages/MessageStore.h"
#include "overlay/NativeOverlay.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsSaver.h"
#include "text/QtTextEngine.h"
#include "ui/ControlPanel.h"
#include "ui/HelpWindow.h"
#include "ui/MainMenu.h"
#include "ui/MessageEditor.h"
#include "ui/WindowKeeper.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <utility>

App::App(TextEngine::Factory textEngines)
    : m_settingsSaver(new SettingsSaver(m_settings, this)), m_scheduler(new FlashScheduler(m_settings, this)),
      m_textEngines(textEngines ? std::move(textEngines) : QtTextEngine::factory()),
      m_messages(std::make_unique<MessageStore>()),
      m_windows(std::make_unique<WindowKeeper>(m_settings, *m_scheduler, *m_messages))
{
    // Queued: quit() is ignored before the event loop runs, and the shutdown may end a start-up.
    quit = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };
    // An App made after another (as tests do) takes the menus over; one on its way out handles nothing.
    MainMenu& menus = MainMenu::instance();
    menus.applicationHandler = [target = m_menuTarget](MenuCommand command) {
        return *target && (*target)->handleMenuCommand(command);
    };
    menus.enableApplicationItems = [target = m_menuTarget] {
        if (*target)
            (*target)->enableMenuItems();
    };
    m_scheduler->watchPauseKeys(ModifierKeys::instance());

    connect(m_windows.get(), &WindowKeeper::controlPanelClosed, this, &App::shutdown);
    connect(m_windows.get(), &WindowKeeper::lastSuspendingWindowClosed, m_scheduler, &FlashScheduler::resume);
    connect(m_messages.get(), &MessageStore::flashTextsChanged, m_scheduler,
            [this] { m_scheduler->setMessages(m_messages->flashTexts()); });
    connect(m_messages.get(), &MessageStore::notice, this,
            [](const QString& text) { Dialogs::instance().messageBox(text); });

    connect(m_settingsSaver, &SettingsSaver::saveFailed, this, &App::tellSettingsNotSaved);
    connect(m_settingsSaver, &SettingsSaver::saved, this, [this] { m_settingsFailureTold = false; });
    // A session manager that saves the session may end it without asking the program to quit.
    connect(qApp, &QGuiApplication::saveStateRequest, m_settingsSaver,
            [this] { m_settingsSaver->saveNow(); });
}

App::~App()
{
    *m_menuTarget = nullptr;
    delete m_mainOverlay.data();
    delete m_externalOverlay.data();
}

void App::start()
{
    m_starting = true;
    QString refused;
    m_settings.setValues(SettingsFile::read(Settings::filePath(), &refused));
    if (!refused.isEmpty()) {
        Dialogs::instance().messageBox(
            QStringLiteral("The settings could not be read from \"%1\": %2. The default settings are used "
                           "for now, and that file will not be changed.")
                .arg(QDir::toNativeSeparators(Settings::filePath()), refused));
        m_settingsFailureTold = true; // the user knows the file will not be written
    }
    const QSize available = Displays::instance().availableArea(0).size();
    createOverlays(available);

    // The message table loaded, repaired and saved as closing the maintenance window would, before
    // the control panel opens: it never finds an unusable table.
    m_messages->load();
    m_messages->applyCloseRules();
    m_messages->save();

    m_scheduler->setMessages(m_messages->flashTexts());

    m_scheduler->setScale(available.width() / 170);
    if (m_mainOverlay)
        m_mainOverlay->hide();
    watchDisplays();
    ControlPanel* panel = m_windows->createControlPanel();
    panel->start();
    panel->present();

    // Saved from now on whenever the user changes them; what start-up itself did is no change.
    m_settingsSaver->markSaved();
    m_starting = false;
    m_started = true;
    for (const auto& [command, token] : std::exchange(m_early, {}))
        handleCommand(command, token);
    if (m_quitRequested)
        requestQuit();
}

void App::createOverlays(QSize size)
{
    // The first text drawn costs the font system tens of milliseconds: paid here, not by a flash.
    QtTextEngine::warmUp();
    // Made once, before the first overlay: its connections and thread are up before the first flash.
    if (!m_presenter)
        m_presenter = NativeOverlay::openPresenter();
    delete m_mainOverlay.data();
    delete m_externalOverlay.data();
    m_mainOverlay = new FlashOverlay(m_textEngines, m_presenter.get());
    if (Displays::instance().displayCount() == 2)
        m_externalOverlay = new FlashOverlay(m_textEngines, m_presenter.get());
    // Known to the scheduler before they exist on the screen: making one draws its first, empty frame.
    m_scheduler->setOverlays(m_mainOverlay, m_externalOverlay);
    for (int display : {0, 1}) {
        FlashOverlay* window = display == 0 ? m_mainOverlay.data() : m_externalOverlay.data();
        if (window && createOverlay(window, display, size))
            window->show();
    }
}

bool App::createOverlay(FlashOverlay* overlay, int display, QSize size)
{
    const QRect frame = Displays::instance().displayFrame(display);
    if (overlay->create(frame.left(), frame.top(), size.width(), size.height()) == 0)
        return true;
    Dialogs::instance().messageBox(QStringLiteral("Can't create overlay window!"));
    return false;
}

void App::watchDisplays()
{
    if (m_displaysChanged)
        return;
    // A change of resolution comes as several signals (size, then the available area once the desktop
    // has placed its panels): the overlays follow once, after the last.
    m_displaysChanged = new QTimer(this);
    m_displaysChanged->setSingleShot(true);
    m_displaysChanged->setInterval(0);
    connect(m_displaysChanged, &QTimer::timeout, this, &App::followDisplays);
    auto changed = [this] { m_displaysChanged->start(); };
    connect(qApp, &QGuiApplication::screenAdded, this, [this, changed](QScreen* screen) {
        watchScreen(screen);
        changed();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, changed);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, changed);
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
}

void App::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, m_displaysChanged, qOverload<>(&QTimer::start));
    connect(screen, &QScreen::availableGeometryChanged, m_displaysChanged, qOverload<>(&QTimer::start));
}

void App::followDisplays()
{
    if (m_shuttingDown || !m_mainOverlay)
        return;
    Displays& displays = Displays::instance();
    const QSize available = displays.availableArea(0).size();
    // No display at all for a moment (all of them switched off): everything stays as it is until one
    // is back.
    if (available.isEmpty())
        return;
    m_scheduler->setScale(available.width() / 170);
    m_mainOverlay->setFrame(QRect(displays.displayFrame(0).topLeft(), available));
    const bool external = displays.displayCount() == 2;
    if (external && !m_externalOverlay) {
        // Made as at start-up, but left hidden: the flash cycle shows it for its next flash.
        FlashOverlay* overlay = new FlashOverlay(m_textEngines, m_presenter.get());
        m_externalOverlay = overlay;
        if (createOverlay(overlay, 1, available) && m_mainOverlay)
            overlay->setOpacity(m_mainOverlay->opacity());
    } else if (!external && m_externalOverlay) {
        delete m_externalOverlay.data();
    } else if (m_externalOverlay) {
        m_externalOverlay->setFrame(QRect(displays.displayFrame(1).topLeft(), available));
    }
    m_scheduler->setOverlays(m_mainOverlay, m_externalOverlay);
}

void App::enableMenuItems()
{
    for (MenuCommand command : {MenuCommand::CheckForUpdates, MenuCommand::TimeOnScreenNormal,
                                MenuCommand::TimeOnScreenShorter, MenuCommand::TimeOnScreenShortest})
        if (QAction* action = MainMenu::instance().item(command))
            action->setEnabled(true);
}

void App::setTimeOnScreen(MenuCommand command)
{
    for (size_t i = 0; i < kTimeOnScreenCommands.size(); ++i) {
        if (kTimeOnScreenCommands[i] != command)
            continue;
        const FlashChoices::TimeOnScreen& choice = FlashChoices::kTimeOnScreen[i];
        m_settings.setTimeOnScreen(choice.setting);
        MainMenu::instance().checkTimeOnScreen(choice.setting);
        if (m_windows->controlPanel())
            m_scheduler->setTimeOnScreen(choice.period);
    }
}

void App::tellSettingsNotSaved(const QString& message)
{
    if (m_settingsFailureTold)
        return;
    m_settingsFailureTold = true;
    Dialogs::instance().messageBox(message);
}

bool App::handleMenuCommand(MenuCommand command)
{
    switch (command) {
    case MenuCommand::TimeOnScreenNormal:
    case MenuCommand::TimeOnScreenShorter:
    case MenuCommand::TimeOnScreenShortest:
        setTimeOnScreen(command);
        return true;
    case MenuCommand::FileQuit:
        requestQuit(); // the control panel's closing: the same shutdown as its close box
        return true;
    case MenuCommand::FileStartAtLogin:
        toggleStartAtLogin();
        return true;
    default:
        return false;
    }
}

void App::toggleStartAtLogin()
{
    QString error;
    const bool on = !Autostart::isEnabled();
    if (!Autostart::setEnabled(on, &error))
        Dialogs::instance().messageBox(
            (on ? QStringLiteral("Glimmerline could not be set to start at login: ")
                : QStringLiteral("Glimmerline could not be kept from starting at login: ")) +
            error + QLatin1Char('.'));
    if (QAction* login = MainMenu::instance().item(MenuCommand::FileStartAtLogin))
        login->setChecked(Autostart::isEnabled());
}

bool App::handleCommand(const QString& command, const ActivationToken& token)
{
    static const QStringList known{QStringLiteral("activate"), QStringLiteral("toggle-pause"),
                                   QStringLiteral("pause"), QStringLiteral("resume")};
    if (!known.contains(command))
        return false;
    if (!m_started) {
        m_early.append({command, token});
        return true;
    }
    ControlPanel* panel = m_windows->controlPanel();
    if (!panel || m_shuttingDown)
        return true; // known, but the program is ending: nothing left to bring forward or pause
    if (command == QLatin1String("activate")) {
        token.present(panel);
    } else if (command == QLatin1String("toggle-pause")) {
        m_scheduler->setPaused(!m_scheduler->isPaused());
    } else if (command == QLatin1String("pause")) {
        m_scheduler->setPaused(true);
    } else if (command == QLatin1String("resume")) {
        m_scheduler->setPaused(false);
    }
    return true;
}

PortalShortcuts* App::offerPortalShortcuts(const QDBusConnection& bus)
{
    if (m_shuttingDown)
        return nullptr;
    delete m_portal.data();
    // The four keys the control panel samples (Ctrl, Alt, Super, Shift); the trigger syntax wants a
    // key after the modifiers, so Shift, tested last, is that key.
    const PortalShortcuts::Shortcut pause{QStringLiteral("toggle-pause"),
                                          QStringLiteral("Pause or Resume Flashing"),
                                          QStringLiteral("CTRL+ALT+LOGO+Shift_L")};
    m_portal = new PortalShortcuts(bus, {pause}, this);
    connect(m_portal, &PortalShortcuts::activated, this, [this](const QString& id) { handleCommand(id); });
    m_portal->start();
    return m_portal;
}

void App::requestQuit()
{
    if (m_starting) {
        m_quitRequested = true;
        return;
    }
    // The shutdown deletes the windows that own the dialogs: a dialog's event loop, even one just
    // ended, must have returned first.
    if (QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(20, this, &App::requestQuit);
        return;
    }
    if (ControlPanel* panel = m_windows->controlPanel())
        panel->close();
    else
        quit();
}

void App::endOnRequest()
{
    Dialogs::instance().endDialogs();
    requestQuit();
}

void App::shutdown()
{
    if (m_shuttingDown)
        return;
    m_shuttingDown = true;
    delete m_portal.data(); // closes its session while the event loop still runs
    if (MessageEditor* editor = m_windows->messageEditor()) {
        editor->close(); // its own closing: the close rules, then the save
    } else {
        // As opening and closing the maintenance window would: the file as it is now, repaired; the
        // table held when the file is gone (its folder removed while the program ran).
        m_messages->reload();
        m_messages->applyCloseRules();
        m_messages->save();
    }
    // Written even when unchanged; a file that cannot be written is left as it was, and said once.
    m_settingsSaver->saveNow(true);
    quit();
}
