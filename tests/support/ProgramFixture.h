#pragma once

#include "support/ScriptedServices.h"
#include "text/TextEngine.h"

#include <memory>
#include <optional>

class App;
class ControlPanel;
class FlashScheduler;
class MessageStore;
class WindowKeeper;
class Settings;

// The program run in this process as main() runs it: scripted dialogs, displays and keys, no settings or
// message file to begin with, and an App whose shutdown only counts its quits. setup() before each case,
// start() for the start-up, teardown() after.
class ProgramFixture {
public:
    ProgramFixture();
    ~ProgramFixture();
    // Every window closed and the shared state reset; new scripted services; no files.
    ScriptedServices& setup();
    // The same, keeping the files: the next start is the program's next run.
    ScriptedServices& restart();
    // Runs the program's start-up; returns the control panel.
    ControlPanel* start();
    // The App, made when there is none, without its start-up: the keeper of the windows and the
    // messages for a case that opens what it needs itself.
    App& application();
    WindowKeeper& windows();
    MessageStore& messages();
    // The control panel without the rest of the start-up (no settings read, no overlays): the
    // messages loaded from their file, then the panel created and opened. The one there is, if any.
    ControlPanel* openPanel();
    // The App gone, every window closed and the shared state reset; the desktop and the files stay
    // for the next start, the program's next run.
    void stop();
    // The same, and the services the fixture replaced are back.
    void teardown();

    // The running program's objects.
    FlashScheduler& scheduler();
    Settings& settings();

    std::unique_ptr<App> app;
    int quits = 0;
    // The text engines of the App made from now on; none: the real ones.
    TextEngine::Factory textEngines;

private:
    std::optional<ScriptedServicesGuard> m_desktop;
};
