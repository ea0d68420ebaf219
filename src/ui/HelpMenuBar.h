#pragma once

#include "ui/MenuCommand.h"

#include <QHash>
#include <QObject>
#include <QString>

class QAction;
class QMenuBar;
class QWidget;

// The help window's own menu bar: printing and editing only. Its actions are built once and kept
// for the run; each help window shows them in a menu bar of its own.
class HelpMenuBar : public QObject {
    Q_OBJECT
public:
    static HelpMenuBar& instance();

    QMenuBar* attach(QWidget* window);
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
};
