#pragma once

#include "ui/MenuCommand.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class HelpWindow;
class QAction;
class QMenuBar;

// The help window's own menu bar: printing and editing only. Its actions are built once and kept
// for the run; each help window shows them in a menu bar of its own.
class HelpMenuBar : public QObject {
    Q_OBJECT
public:
    static HelpMenuBar& instance();

    // A menu bar for `window`, the help window these commands then act on until it closes.
    QMenuBar* attach(HelpWindow* window);
    QAction* item(MenuCommand command) const { return m_items.value(command); }

    // Runs `command`: "Print Help" in the help window, editing on its focused text control. Returns
    // whether it was handled.
    bool route(MenuCommand command);
    // Enables the editing commands that apply to the focused text control now.
    void enableEditItems();

private:
    HelpMenuBar();
    QAction* add(MenuCommand command, const QString& caption, const QKeySequence& shortcut);
    QHash<MenuCommand, QAction*> m_items;
    QPointer<HelpWindow> m_window;
};
