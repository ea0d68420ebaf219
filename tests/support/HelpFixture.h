#pragma once

#include "support/ProgramFixture.h"
#include "support/TestEnv.h"

#include <QLocale>
#include <QString>
#include <QTemporaryDir>

class ControlPanel;
class HelpWindow;
class WindowKeeper;

// The program in a German locale with every print going to a PDF file of its own: the fixture of
// the help window's tests and its printing tests. setUp() before each case, tearDown() after.
class HelpFixture {
protected:
    void setUp();
    void tearDown();
    WindowKeeper& windows() { return m_program.windows(); }
    // The help window as printing from the control panel finds it: created, not shown, if needed.
    HelpWindow* help();
    ControlPanel* panel() { return m_program.openPanel(); }

    TestHome m_home;
    QTemporaryDir m_dir;
    QString m_pdf; // where the next print goes
    ScriptedServices* m_desktop = nullptr;
    QLocale m_systemLocale;
    ProgramFixture m_program;
};
