/*
 * Runs the program inside the test process over scripted desktop services: one App, made on
 * demand, whose quit only counts. Cases tear it down and rebuild it while the settings and message
 * files persist, unless setup() deletes them. In restart() and teardown() the App goes before the
 * services it reads are replaced.
 */
#include "support/ProgramFixture.h"

#include "app/App.h"
#include "flash/FlashScheduler.h"
#include "messages/MessageStore.h"
#include "settings/Settings.h"
#include "support/TestEnv.h"
#include "ui/ControlPanel.h"
#include "ui/WindowKeeper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ProgramFixture::ProgramFixture() = default;
ProgramFixture::~ProgramFixture() = default;

ScriptedServices& ProgramFixture::setup()
{
    ScriptedServices& desktop = restart();
    QFile::remove(Settings::filePath());
    QFile::remove(MessageStore::filePath());
    // The copies of a message file kept before the default list replaced it.
    const QFileInfo messages(MessageStore::filePath());
    for (const QString& kept :
         messages.dir().entryList({messages.completeBaseName() + "-kept*"}, QDir::Files))
        QFile::remove(messages.dir().filePath(kept));
    // quits survives stop() and restart(); only setup() zeroes it.
    quits = 0;
    return desktop;
}

ScriptedServices& ProgramFixture::restart()
{
    stop();            // the program reads the stand-in: it goes first
    m_desktop.reset(); // the previous stand-in goes before the next takes its place
    return m_desktop.emplace().services();
}

ControlPanel* ProgramFixture::start()
{
    // Any App made before by application() or openPanel() is dropped, so the start-up runs on a
    // fresh one.
    app.reset();
    application().start();
    return app->windows().controlPanel();
}

App& ProgramFixture::application()
{
    if (!app) {
        app = std::make_unique<App>(textEngines);
        app->quit = [this] { ++quits; };
    }
    return *app;
}

WindowKeeper& ProgramFixture::windows()
{
    return application().windows();
}

MessageStore& ProgramFixture::messages()
{
    return application().messages();
}

ControlPanel* ProgramFixture::openPanel()
{
    if (ControlPanel* panel = windows().controlPanel())
        return panel;
    messages().load();
    ControlPanel* panel = windows().createControlPanel();
    panel->start();
    return panel;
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

FlashScheduler& ProgramFixture::scheduler()
{
    // Needs an App already made; unlike windows(), this does not make one.
    return app->scheduler();
}

Settings& ProgramFixture::settings()
{
    return app->settings();
}
