/*
 * Keeps a single menu model for help windows: one instance owns one QAction per command, and every
 * help window that attaches gets its own QMenuBar built from those same actions. Triggering an
 * action calls route, which either prints through the attached help window or runs an editing
 * command on the focused text control, falling back to the help window's text area. Before the
 * Edit menu opens, enableEditItems sets the items' enabled states from that same target. Only the
 * most recently attached window is remembered, and it is forgotten when it closes.
 */
#include "ui/HelpMenuBar.h"

#include "ui/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <type_traits>

HelpMenuBar& HelpMenuBar::instance()
{
    // Created on the first call and never deleted here, so its actions outlive every window that
    // uses them.
    static HelpMenuBar* bar = new HelpMenuBar(); // kept for the run
    return *bar;
}

HelpMenuBar::HelpMenuBar()
{
    // Print Help has no shortcut.
    add(MenuCommand::FilePrintHelp, QStringLiteral("Print Help"), {});
    add(MenuCommand::EditUndo, QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    add(MenuCommand::EditCut, QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
    add(MenuCommand::EditCopy, QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    add(MenuCommand::EditPaste, QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    add(MenuCommand::EditClear, QStringLiteral("&Delete"), {});
    add(MenuCommand::EditSelectAll, QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A));
}

QAction* HelpMenuBar::add(MenuCommand command, const QString& caption, const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(menuCommandName(command));
    action->setShortcut(shortcut);
    m_items.insert(command, action);
    // Triggered actions go through route, and its result is not used here.
    connect(action, &QAction::triggered, this, [this, command] { route(command); });
    return action;
}

QMenuBar* HelpMenuBar::attach(HelpWindow* window)
{
    // Each attach replaces the remembered window; the closed handler clears it only if it is still
    // that window, so an earlier window closing does not drop a later one.
    m_window = window;
    connect(window, &AppWindow::closed, this, [this, window] {
        if (m_window == window)
            m_window = nullptr;
    });
    // Each window gets its own bar, but the actions are shared, so enabling an item affects every
    // bar.
    auto* bar = new QMenuBar(window);
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    file->addAction(item(MenuCommand::FilePrintHelp));
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    edit->addAction(item(MenuCommand::EditUndo));
    edit->addSeparator();
    edit->addAction(item(MenuCommand::EditCut));
    edit->addAction(item(MenuCommand::EditCopy));
    edit->addAction(item(MenuCommand::EditPaste));
    edit->addAction(item(MenuCommand::EditClear));
    edit->addSeparator();
    edit->addAction(item(MenuCommand::EditSelectAll));
    // Enabled states are recomputed only when the Edit menu is about to show.
    connect(edit, &QMenu::aboutToShow, this, &HelpMenuBar::enableEditItems);
    return bar;
}

namespace {

// The text control the editing commands act on: the focused one, else the help window's own.
QWidget* editTarget(HelpWindow* help)
{
    // The application-wide focus widget may be a text control in any window.
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
        qobject_cast<QLineEdit*>(focus))
        return focus;
    // With no attached help window the target is null, and every edit command then does nothing.
    return help ? help->textArea : nullptr;
}

bool clipboardHasText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// Runs the edit command on any of the three editor types; it returns true for the six edit
// commands and false for any other.
template <class Editor> bool runEdit(Editor* editor, MenuCommand command)
{
    switch (command) {
    case MenuCommand::EditUndo:
        editor->undo();
        return true;
    case MenuCommand::EditCut:
        editor->cut();
        return true;
    case MenuCommand::EditCopy:
        editor->copy();
        return true;
    case MenuCommand::EditPaste:
        editor->paste();
        return true;
    case MenuCommand::EditClear:
        // QLineEdit deletes through del(); the text edits remove their cursor's selection, which
        // does nothing when nothing is selected.
        if constexpr (std::is_same_v<Editor, QLineEdit>)
            editor->del();
        else
            editor->textCursor().removeSelectedText();
        return true;
    case MenuCommand::EditSelectAll:
        editor->selectAll();
        return true;
    default:
        return false;
    }
}

} // namespace

bool HelpMenuBar::route(MenuCommand command)
{
    if (command == MenuCommand::FilePrintHelp) {
        // Printing returns false when no window is attached; otherwise it returns printHelpText's
        // result.
        return m_window && m_window->printHelpText();
    }
    QWidget* target = editTarget(m_window);
    if (auto* text = qobject_cast<QTextEdit*>(target))
        return runEdit(text, command);
    if (auto* text = qobject_cast<QPlainTextEdit*>(target))
        return runEdit(text, command);
    if (auto* field = qobject_cast<QLineEdit*>(target))
        return runEdit(field, command);
    return false;
}

void HelpMenuBar::enableEditItems()
{
    bool undo = false, selection = false, writable = false, any = false;
    QWidget* target = editTarget(m_window);
    if (auto* text = qobject_cast<QTextEdit*>(target)) {
        undo = text->document()->isUndoAvailable();
        selection = text->textCursor().hasSelection();
        writable = !text->isReadOnly();
        any = !text->document()->isEmpty();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(target)) {
        undo = text->document()->isUndoAvailable();
        selection = text->textCursor().hasSelection();
        writable = !text->isReadOnly();
        any = !text->document()->isEmpty();
    } else if (auto* field = qobject_cast<QLineEdit*>(target)) {
        undo = field->isUndoAvailable();
        selection = field->hasSelectedText();
        writable = !field->isReadOnly();
        any = !field->text().isEmpty();
    }
    // Undo, Cut and Delete also require a writable target, Paste requires a writable target and
    // text on the clipboard, and Select All requires a non-empty target; with no target every item
    // is disabled.
    item(MenuCommand::EditUndo)->setEnabled(undo && writable);
    item(MenuCommand::EditCut)->setEnabled(selection && writable);
    item(MenuCommand::EditCopy)->setEnabled(selection);
    item(MenuCommand::EditPaste)->setEnabled(writable && clipboardHasText());
    item(MenuCommand::EditClear)->setEnabled(selection && writable);
    item(MenuCommand::EditSelectAll)->setEnabled(any);
}
