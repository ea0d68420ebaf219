#include "app/App.h"

#include "desktop/Autostart.h"
#include "desktop/Desktop.h"
#include "desktop/PortalShortcuts.h"
#include "flash/FlashChoices.h"
#include "flash/FlashOverlay.h"
#include "flash/FlashState.h"
#include "messages/MessageStore.h"
#include "settings/Settings.h"
#include "ui/ControlPanel.h"
#include "ui/MainMenu.h"
#include "ui/MessageEditor.h"
#include "ui/Windows.h"

#include <QApplication>
#include <utility>

namespace {
App* s_app = nullptr;
}

App::App() : m_messages(std::make_unique<MessageStore>()), m_windows(std::make_unique<Windows>(*m_messages))
{
    s_app = this;
    // Queued: quit() is ignored before the event loop runs, and the shutdown may end a start-up.
    quit = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };
    connect(m_windows.get(), &Windows::controlPanelClosed, this, &App::shutdown);
    connect(m_windows.get(), &Windows::messageEditorClosed, this, &App::resumeFlashing);
    connect(m_windows.get(), &Windows::helpClosed, this, &App::resumeFlashing);
}

App::~App()
{
    if (s_app == this)
        s_app = nullptr;
}

App* App::instance()
{
    return s_app;
}

void App::Event_Open()
{
    m_starting = true;
    Settings::loadPrefs();
    FlashState::SuggestionNumber = 0;
    const QRect available = Desktop::instance().availableArea(0);
    FlashState::UserScreenWidth = available.width();
    FlashState::UserScreenHeight = available.height();
    CreateWindow();
    FlashState::R = std::make_unique<Random>();
    FlashState::RTimeBetweenFlashes = std::make_unique<Random>();

    // The message table loaded, repaired and saved as closing the maintenance window would, before
    // the control panel opens: it never finds an unusable table.
    m_messages->load();
    m_messages->applyCloseRules();
    m_messages->save();

    ControlPanel* panel = m_windows->createControlPanel();
    panel->Event_Open();
    FlashState::Scale = FlashState::UserScreenWidth / 170;
    if (FlashState::w)
        FlashState::w->Hide();
    // Filling the font size field gave the focus to the hidden holder; a keyboard or screen reader
    // user starts on the first control instead.
    if (panel->focusWidget() == panel->Dummy)
        panel->AutoMin->setFocus();
    panel->show();
    panel->raise();
    panel->activateWindow();

    m_starting = false;
    m_started = true;
    for (const auto& [command, token] : std::exchange(m_early, {}))
        handleCommand(command, token);
    if (m_quitRequested)
        requestQuit();
}

void App::CreateWindow()
{
    auto create = [](int display) {
        auto* window = new FlashOverlay();
        const QRect frame = Desktop::instance().displayFrame(display);
        const int status = window->Create(frame.left(), frame.top(), FlashState::UserScreenWidth,
                                          FlashState::UserScreenHeight);
        if (status != 0)
            Desktop::instance().messageBox(QStringLiteral("Can't create overlay window!"));
        else
            window->Show();
        return window;
    };
    delete FlashState::w.data();
    FlashState::w = create(0);
    if (desktopDisplayCount() == 2) {
        delete FlashState::w1.data();
        FlashState::w1 = create(1);
    }
}

void App::Event_EnableMenuItems()
{
    for (MenuCommand command : {MenuCommand::CheckforUpdateCheckNow, MenuCommand::TimeOnScreenNormal,
                                MenuCommand::TimeOnScreenShorter, MenuCommand::TimeOnScreenShortest})
        if (QAction* action = MainMenu::instance().item(command))
            action->setEnabled(true);
}

void App::setTimeOnScreen(MenuCommand command)
{
    for (const FlashChoices::TimeOnScreen& choice : FlashChoices::kTimeOnScreen) {
        if (choice.command != command)
            continue;
        Settings::TimeOnScreen = QLatin1String(choice.setting);
        MainMenu::instance().checkTimeOnScreen(choice.period);
        if (ControlPanel* panel = m_windows->controlPanel()) {
            panel->FlashTime->setPeriod(choice.period);
            panel->FlashTime1->setPeriod(choice.period);
        }
    }
}

bool App::_TimeOnScreenNormal_Action()
{
    setTimeOnScreen(MenuCommand::TimeOnScreenNormal);
    return true;
}

bool App::_TimeOnScreenShorter_Action()
{
    setTimeOnScreen(MenuCommand::TimeOnScreenShorter);
    return true;
}

bool App::_TimeOnScreenShortest_Action()
{
    setTimeOnScreen(MenuCommand::TimeOnScreenShortest);
    return true;
}

bool App::handleMenuCommand(MenuCommand command)
{
    switch (command) {
    case MenuCommand::TimeOnScreenNormal:
        return _TimeOnScreenNormal_Action();
    case MenuCommand::TimeOnScreenShorter:
        return _TimeOnScreenShorter_Action();
    case MenuCommand::TimeOnScreenShortest:
        return _TimeOnScreenShortest_Action();
    case MenuCommand::FileQuit:
        return _FileQuit_Action();
    case MenuCommand::FileStartAtLogin:
        return _FileStartAtLogin_Action();
    default:
        return false;
    }
}

bool App::_FileQuit_Action()
{
    requestQuit(); // the control panel's closing: the same shutdown as its close box
    return true;
}

bool App::_FileStartAtLogin_Action()
{
    QString error;
    const bool on = !Autostart::isEnabled();
    if (!Autostart::setEnabled(on, &error))
        Desktop::instance().messageBox(
            (on ? QStringLiteral("Glimmerline could not be set to start at login: ")
                : QStringLiteral("Glimmerline could not be kept from starting at login: ")) +
            error + QLatin1Char('.'));
    if (QAction* login = MainMenu::instance().item(MenuCommand::FileStartAtLogin))
        login->setChecked(Autostart::isEnabled());
    return true;
}

bool App::handleCommand(const QString& command, const ActivationToken& token)
{
    if (!m_started) {
        m_early.append({command, token});
        return true;
    }
    ControlPanel* panel = m_windows->controlPanel();
    if (!panel || m_shuttingDown)
        return false;
    if (command == QLatin1String("activate")) {
        token.present(panel);
    } else if (command == QLatin1String("toggle-pause")) {
        panel->setPause(!FlashState::Pause);
    } else if (command == QLatin1String("pause")) {
        panel->setPause(true);
    } else if (command == QLatin1String("resume")) {
        panel->setPause(false);
    } else {
        return false;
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
    if (ControlPanel* panel = m_windows->controlPanel())
        panel->close();
    else
        quit();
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
        // As opening and closing the maintenance window would: the file as it is now, repaired.
        m_messages->load();
        m_messages->applyCloseRules();
        m_messages->save();
    }
    Settings::savePrefs();
    quit();
}

void App::resumeFlashing()
{
    if (ControlPanel* panel = m_windows->controlPanel())
        panel->FlashTimer->setMode(Timer::Multiple);
}
