#include "app/App.h"

#include "app/MenuBar1.h"
#include "app/Module1.h"
#include "flash/MyOverlayWindowMBS.h"
#include "flash/Window1.h"
#include "messages/Maintenance.h"
#include "platform/Desktop.h"
#include "prefs/prefModule.h"

#include <QApplication>
#include <utility>

namespace {
App* s_app = nullptr;
}

App::App()
{
    s_app = this;
    quit = [] { QCoreApplication::quit(); };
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
    prefModule::loadPrefs();
    Module1::SuggestionNumber = 0;
    const QRect available = Desktop::instance().availableArea(0);
    Module1::UserScreenWidth = available.width();
    Module1::UserScreenHeight = available.height();
    CreateWindow();
    Module1::R = std::make_unique<Random>();
    Module1::RTimeBetweenFlashes = std::make_unique<Random>();

    // Load, repair and save the message table through a maintenance window that is never seen.
    // On a first run the control panel opens while it opens, otherwise while it closes.
    Maintenance* offscreen = Maintenance::instance();
    offscreen->setAttribute(Qt::WA_DontShowOnScreen);
    offscreen->moveClientTo(offscreen->geometry().left(), -1000);
    offscreen->show();
    offscreen->close();

    Maintenance::instance()->moveClientTo(340, 47);
    Module1::Scale = Module1::UserScreenWidth / 170;
    if (Module1::w)
        Module1::w->Hide();
    Window1* panel = Window1::instance();
    panel->show();
    panel->raise();
    panel->activateWindow();

    m_started = true;
    for (const QString& command : std::exchange(m_early, {}))
        handleCommand(command);
}

void App::CreateWindow()
{
    auto create = [](int display) {
        auto* window = new MyOverlayWindowMBS();
        const QRect frame = Desktop::instance().displayFrame(display);
        const int status =
            window->Create(frame.left(), frame.top(), Module1::UserScreenWidth, Module1::UserScreenHeight);
        if (status != 0)
            Desktop::instance().messageBox(QStringLiteral("Can't create overlay window!"));
        else
            window->Show();
        return window;
    };
    delete Module1::w.data();
    Module1::w = create(0);
    if (DisplayCountMBS() == 2) {
        delete Module1::w1.data();
        Module1::w1 = create(1);
    }
}

void App::Event_EnableMenuItems()
{
    for (const char* name :
         {"CheckforUpdateCheckNow", "TimeOnScreenNormal", "TimeOnScreenShorter", "TimeOnScreenShortest"})
        if (QAction* action = MenuBar1::instance().item(QLatin1String(name)))
            action->setEnabled(true);
}

void App::setTimeOnScreen(const QString& name, int period)
{
    prefModule::TimeOnScreen = name;
    MenuBar1::instance().checkTimeOnScreen(period);
    if (Window1* panel = Window1::existing()) {
        panel->FlashTime->setPeriod(period);
        panel->FlashTime1->setPeriod(period);
    }
}

bool App::_TimeOnScreenNormal_Action()
{
    setTimeOnScreen(QStringLiteral("Normal"), 36);
    return true;
}

bool App::_TimeOnScreenShorter_Action()
{
    setTimeOnScreen(QStringLiteral("Shorter"), 26);
    return true;
}

bool App::_TimeOnScreenShortest_Action()
{
    setTimeOnScreen(QStringLiteral("Shortest"), 16);
    return true;
}

bool App::handleMenuCommand(const QString& name)
{
    if (name == QLatin1String("TimeOnScreenNormal"))
        return _TimeOnScreenNormal_Action();
    if (name == QLatin1String("TimeOnScreenShorter"))
        return _TimeOnScreenShorter_Action();
    if (name == QLatin1String("TimeOnScreenShortest"))
        return _TimeOnScreenShortest_Action();
    return false;
}

bool App::handleCommand(const QString& command)
{
    if (!m_started) {
        m_early << command;
        return true;
    }
    Window1* panel = Window1::existing();
    if (!panel || m_shuttingDown)
        return false;
    if (command == QLatin1String("activate")) {
        panel->setWindowState(panel->windowState() & ~Qt::WindowMinimized);
        panel->show();
        panel->raise();
        panel->activateWindow();
    } else if (command == QLatin1String("toggle-pause")) {
        panel->setPause(!Module1::Pause);
    } else if (command == QLatin1String("pause")) {
        panel->setPause(true);
    } else if (command == QLatin1String("resume")) {
        panel->setPause(false);
    } else {
        return false;
    }
    return true;
}

void App::requestQuit()
{
    if (Window1* panel = Window1::existing())
        panel->close();
    else
        quit();
}

void App::shutdown()
{
    if (m_shuttingDown)
        return;
    m_shuttingDown = true;
    Maintenance::instance()->close();
    prefModule::savePrefs();
    quit();
}
