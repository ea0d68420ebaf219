#include "support/ProgramFixture.h"

#include "app/App.h"
#include "flash/Window1.h"
#include "messages/Maintenance.h"
#include "prefs/prefModule.h"
#include "support/TestEnv.h"

#include <QFile>

ProgramFixture::ProgramFixture() = default;
ProgramFixture::~ProgramFixture() = default;

ScriptedDesktop& ProgramFixture::setup()
{
    ScriptedDesktop& desktop = restart();
    QFile::remove(prefModule::filePath());
    QFile::remove(Maintenance::filePath());
    quits = 0;
    return desktop;
}

ScriptedDesktop& ProgramFixture::restart()
{
    resetProgramState();
    m_desktop.reset(); // the previous stand-in goes before the next takes its place
    return m_desktop.emplace().desktop();
}

Window1* ProgramFixture::start()
{
    app.reset();
    app = std::make_unique<App>();
    app->quit = [this] { ++quits; };
    app->Event_Open();
    return Window1::existing();
}

void ProgramFixture::stop()
{
    app.reset();
    resetProgramState();
}

void ProgramFixture::teardown()
{
    stop();
    m_desktop.reset();
}
