/*
 * Builds one shared set of printing and editing QActions, keyed by name, and places them in a File
 * and Edit menu bar for any window passed to attach. Triggering an action calls route with its
 * name. Printing goes to the existing help window. Editing goes to the focused text edit, plain
 * text edit or line edit, and otherwise to the help window's TextArea1. Just before the Edit menu
 * opens, enableEditItems disables the commands that cannot apply to that same target.
 */
#include "help/HelpMenuBar.h"

#include "help/Help.h"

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
    // Never deleted, so the actions parented to it stay valid for every menu bar that attach
    // builds.
    static HelpMenuBar* bar = new HelpMenuBar(); // kept for the run
    return *bar;
}

HelpMenuBar::HelpMenuBar()
{
    // An empty QKeySequence leaves Print Help and Delete without a shortcut.
    add(QStringLiteral("FilePrintHelp"), QStringLiteral("Print Help"), {});
    add(QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    add(QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
    add(QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    add(QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    add(QStringLiteral("EditClear"), QStringLiteral("&Delete"), {});
    add(QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A));
}

QAction* HelpMenuBar::add(const QString& name, const QString& caption, const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    // A second add with the same name would replace the hash entry, leaving the earlier action
    // parented here but unreachable through item.
    m_items.insert(name, action);
    // The name is captured by value so each action routes its own command; the bool that route
    // returns is dropped here.
    connect(action, &QAction::triggered, this, [this, name] { route(name); });
    return action;
}

// Each call makes a new menu bar owned by window, but the actions are the shared ones, so enabling
// an item changes it in every attached bar.
QMenuBar* HelpMenuBar::attach(QWidget* window)
{
    auto* bar = new QMenuBar(window);
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    file->addAction(item(QStringLiteral("FilePrintHelp")));
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    edit->addAction(item(QStringLiteral("EditUndo")));
    edit->addSeparator();
    edit->addAction(item(QStringLiteral("EditCut")));
    edit->addAction(item(QStringLiteral("EditCopy")));
    edit->addAction(item(QStringLiteral("EditPaste")));
    edit->addAction(item(QStringLiteral("EditClear")));
    edit->addSeparator();
    edit->addAction(item(QStringLiteral("EditSelectAll")));
    // States are recomputed only when the Edit menu is about to open; between openings the items
    // keep their last states, and disabled actions' shortcuts do not fire.
    connect(edit, &QMenu::aboutToShow, this, &HelpMenuBar::enableEditItems);
    return bar;
}

namespace {

// The text control the editing commands act on: the focused one, else the help window's own.
QWidget* editTarget()
{
    // focusWidget may be null, and qobject_cast of null yields null, so the fallback below runs.
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
        qobject_cast<QLineEdit*>(focus))
        return focus;
    // The help window's text area is returned without a type check; route and enableEditItems cast
    // it again.
    if (Help* help = Help::existing())
        return help->TextArea1;
    return nullptr;
}

bool clipboardHasText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // False both when the clipboard holds no data and when it holds no text.
    return data && data->hasText();
}

// Shared by the three editor types because each has undo, cut, copy, paste and selectAll; returns
// false for names that are not editing commands.
template <class Editor> bool runEdit(Editor* editor, const QString& name)
{
    if (name == QLatin1String("EditUndo"))
        editor->undo();
    else if (name == QLatin1String("EditCut"))
        editor->cut();
    else if (name == QLatin1String("EditCopy"))
        editor->copy();
    else if (name == QLatin1String("EditPaste"))
        editor->paste();
    else if (name == QLatin1String("EditClear")) {
        // QLineEdit has no text cursor, so del removes the selection or else the character after
        // the cursor; the text edits remove only selected text, doing nothing without a selection.
        if constexpr (std::is_same_v<Editor, QLineEdit>)
            editor->del();
        else
            editor->textCursor().removeSelectedText();
    } else if (name == QLatin1String("EditSelectAll"))
        editor->selectAll();
    else
        return false;
    return true;
}

} // namespace

bool HelpMenuBar::route(const QString& name)
{
    // Print Help needs an existing help window; with none the command is reported as unhandled.
    if (name == QLatin1String("FilePrintHelp")) {
        if (Help* help = Help::existing())
            return help->_FilePrintHelp_Action();
        return false;
    }
    // The cast chain picks the editor type for runEdit; a null target or any other widget type
    // falls through to false.
    QWidget* target = editTarget();
    if (auto* text = qobject_cast<QTextEdit*>(target))
        return runEdit(text, name);
    if (auto* text = qobject_cast<QPlainTextEdit*>(target))
        return runEdit(text, name);
    if (auto* field = qobject_cast<QLineEdit*>(target))
        return runEdit(field, name);
    return false;
}

void HelpMenuBar::enableEditItems()
{
    // With no target all four stay false, which disables every editing item.
    bool undo = false, selection = false, writable = false, any = false;
    QWidget* target = editTarget();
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
    // Example: a read-only text with a selection enables Copy and Select All but disables Undo,
    // Cut, Paste and Delete, since each of those needs writable.
    item(QStringLiteral("EditUndo"))->setEnabled(undo && writable);
    item(QStringLiteral("EditCut"))->setEnabled(selection && writable);
    item(QStringLiteral("EditCopy"))->setEnabled(selection);
    item(QStringLiteral("EditPaste"))->setEnabled(writable && clipboardHasText());
    item(QStringLiteral("EditClear"))->setEnabled(selection && writable);
    // Select All depends only on there being content, not on writability or a selection.
    item(QStringLiteral("EditSelectAll"))->setEnabled(any);
}
