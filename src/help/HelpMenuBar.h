#pragma once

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
    QAction* item(const QString& name) const { return m_items.value(name); }

    // Runs the command named `name`: "Print Help" in the help window, editing on its focused text
    // control. Returns whether it was handled.
    bool route(const QString& name);
    // Enables the editing commands that apply to the focused text control now.
    void enableEditItems();

private:
    HelpMenuBar();
    QAction* add(const QString& name, const QString& caption, const QKeySequence& shortcut);
    QHash<QString, QAction*> m_items;
};
