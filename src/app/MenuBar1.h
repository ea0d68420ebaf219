#pragma once

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The program's main menu bar: one set of actions, shown in every window that uses it, so that
// check marks and enabled states agree everywhere. A command goes to the handlers of the window it
// was chosen in, then to the application's.
class MenuBar1 : public QObject {
    Q_OBJECT
public:
    static MenuBar1& instance();

    // Gives `window` its own menu bar over the shared actions. Where the menu bar lives in the
    // window, `body` (the window's controls) moves below it and the window grows by its height, so
    // the controls keep their places relative to each other.
    QMenuBar* attach(QWidget* window, QWidget* body = nullptr);
    QMenuBar* menuBarOf(QWidget* window) const;

    QAction* item(const QString& name) const { return m_items.value(name); }
    // Every item name, in menu order (separators left out).
    const QStringList& itemNames() const { return m_order; }
    // Checks the Time On Screen item matching `period` (36, 26 or 16 ms) and unchecks the others.
    void checkTimeOnScreen(int period);

    // Runs before a menu shows: automatic enabling, then the application's enabling handler.
    void enableMenuItems();

    // A window's handler of the command `name`; it returns whether it handled the command.
    // Handlers go away with their window.
    void registerHandler(QWidget* window, const QString& name, std::function<bool()> handler);

    // Routes the command named `name` as if it had been chosen in `front`; true when handled.
    bool route(const QString& name, QWidget* front);

private:
    MenuBar1();
    QAction* add(const QString& name, const QString& caption, const QKeySequence& shortcut = {});
    bool editCommand(const QString& name);
    QHash<QString, QAction*> m_items;
    QHash<QWidget*, QHash<QString, std::function<bool()>>> m_handlers;
    QStringList m_order;
    // The window whose menu is open, so a command chosen there goes to that window.
    QPointer<QWidget> m_menuWindow;
};
