#pragma once

#include "support/ProgramFixture.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QPoint>
#include <QStringList>

class MessageEditor;
class WindowKeeper;

// A small table: two categories, an unchecked message, a line without a code.
inline const QByteArray kSmallFile = "*A\t2\na1\t1\na2\t0\n*B\t2\nb1\t1\n";

// The program with the message editor open over a message file of the case's: the fixture of the
// editor's row tests and its file tests. setUp() before each case, tearDown() after.
class MessageEditorFixture {
protected:
    void setUp();
    void tearDown();
    // Opens the window shown, over a message file with `file` (none when empty), with the control
    // panel open but not flashing.
    MessageEditor* open(const QByteArray& file);
    // The checked, message and category counts the window shows.
    QStringList counts() const;
    // A list cell's centre in the viewport, the cell scrolled into view.
    QPoint cellCentre(int row, int column) const;
    WindowKeeper& windows() { return m_program.windows(); }
    // What the flashes show: the store's published texts as the scheduler got them.
    QStringList flashTexts();

    TestHome m_home;
    ProgramFixture m_program;
    ScriptedServices* m_desktop = nullptr;
    MessageEditor* m = nullptr;
};
