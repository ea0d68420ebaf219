#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QAction;
class QMenuBar;
class QWidget;

// The program's main menu bar: one set of actions, shown in every window that uses it, so that
// check marks and enabled states agree everywhere. A command goes to the front window's handlers,
// then to the application's.
class MenuBar1 : public QObject {
    Q_OBJECT
public:
    static MenuBar1& instance();

    // Gives `window` its own menu bar over the shared actions (on platforms where the menu bar
    // lives in the window, the window's `body` moves below it).
    QMenuBar* attach(QWidget* window);

    QAction* item(const QString& name) const { return m_items.value(name); }
    // Checks the Time On Screen item matching `period` (36, 26 or 16 ms) and unchecks the others.
    void checkTimeOnScreen(int period);

    // Routes the command named `name` as if it had been chosen in `front`.
    bool route(const QString& name, QWidget* front);

private:
    MenuBar1();
    QAction* add(const QString& name, const QString& caption);
    QHash<QString, QAction*> m_items;
};
