#pragma once

#include "settings/Settings.h"
#include "ui/MenuCommand.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The program's main menu bar: one set of actions, shown in every window that uses it, so that
// check marks and enabled states agree everywhere. A command goes to the handlers of the window it
// was chosen in, then to the application's.
class MainMenu : public QObject {
    Q_OBJECT
public:
    static MainMenu& instance();

    // A menu bar of `window`'s own over the shared actions, for its QMainWindow::setMenuBar().
    QMenuBar* attach(QWidget* window);
    QMenuBar* menuBarOf(QWidget* window) const;

    // The item of a command; null for one this menu bar does not have (Start at Login where it is
    // not supported, or the help window's own editing commands).
    QAction* item(MenuCommand command) const { return m_items.value(command); }
    // Every command, in menu order (separators left out).
    const QList<MenuCommand>& commands() const { return m_order; }
    // Checks the Time On Screen item of `setting` and unchecks the others.
    void checkTimeOnScreen(Settings::TimeOnScreen setting);

    // Runs before a menu shows: automatic enabling, then the application's enabling handler.
    void enableMenuItems();

    // A window's handler of `command`; it returns whether it handled the command.
    // Handlers go away with their window.
    void registerHandler(QWidget* window, MenuCommand command, std::function<bool()> handler);

    // Routes `command` as if it had been chosen in `front`; true when handled.
    bool route(MenuCommand command, QWidget* front);

    // The application's handler of the commands no window handled, and its enabling of items.
    std::function<bool(MenuCommand)> applicationHandler;
    std::function<void()> enableApplicationItems;

private:
    MainMenu();
    QAction* add(MenuCommand command, const QString& caption, const QKeySequence& shortcut = {});
    bool editCommand(MenuCommand command);
    QHash<MenuCommand, QAction*> m_items;
    QHash<QWidget*, QHash<MenuCommand, std::function<bool()>>> m_handlers;
    QList<MenuCommand> m_order;
    // The window whose menu is open, so a command chosen there goes to that window.
    QPointer<QWidget> m_menuWindow;
};
