/*
 * Keeps at most one window of each kind, creating it on request and holding it in a guarded
 * pointer that is forgotten when the window signals that it is closing. adopt() is the common
 * path: it makes closing destroy the window, records the window in its slot and in the list of
 * created windows, and hooks the closing signal so that an optional keeper signal is emitted and
 * the slot is cleared. The help window and the message editor are also watched. When one of them
 * closes and the other is not open, lastSuspendingWindowClosed is emitted. printHelp() without an
 * open help window emits it too, unless the editor is open. The destructor deletes every created
 * window that is still alive.
 */
#include "ui/WindowKeeper.h"

#include "messages/MessageStore.h"
#include "ui/AboutBox.h"
#include "ui/ControlPanel.h"
#include "ui/HelpPrint.h"
#include "ui/HelpWindow.h"
#include "ui/MessageEditor.h"
#include "ui/SelfTestDialog.h"

WindowKeeper::WindowKeeper(Settings& settings, FlashScheduler& scheduler, MessageStore& messages,
                           QObject* parent)
    : QObject(parent), m_settings(settings), m_scheduler(scheduler), m_messages(messages)
{
}

WindowKeeper::~WindowKeeper()
{
    // The windows refer to the messages and to this keeper; none may outlive them. Deleted as
    // they are, without their closing handlers.
    for (const QPointer<QWidget>& window : std::as_const(m_created))
        delete window.data();
}

template <class W, class Closing>
W* WindowKeeper::adopt(QPointer<W>& slot, W* window, Closing closing, void (WindowKeeper::*closedSignal)())
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    slot = window;
    // Drops entries whose windows are already destroyed, so the list holds only windows still
    // alive plus the new one.
    m_created.removeAll(nullptr);
    m_created.append(window);
    // The lambda keeps a reference to the slot, which is a member of this keeper; with `this` as
    // context, the connection ends when either the window or the keeper is destroyed.
    connect(window, closing, this, [this, &slot, window, closedSignal] {
        if (closedSignal)
            emit(this->*closedSignal)();
        // Forgets the slot only while it still holds this window, not a newer window opened since.
        if (slot == window)
            slot = nullptr;
    });
    return window;
}

void WindowKeeper::watchSuspendingWindow(AppWindow* window)
{
    // Connected after adopt(), so the window is already forgotten when this runs.
    connect(window, &AppWindow::closed, this, [this] {
        if (!m_help && !m_messageEditor)
            emit lastSuspendingWindowClosed();
    });
}

void WindowKeeper::present(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

ControlPanel* WindowKeeper::createControlPanel()
{
    if (!m_controlPanel)
        adopt(m_controlPanel, new ControlPanel(m_settings, m_scheduler, m_messages, *this),
              &AppWindow::closed, &WindowKeeper::controlPanelClosed);
    return m_controlPanel;
}

MessageEditor* WindowKeeper::openMessageEditor(std::optional<QPoint> place)
{
    if (!m_messageEditor) {
        watchSuspendingWindow(adopt(m_messageEditor, new MessageEditor(m_messages), &AppWindow::closed));
        // Loading may show message boxes, whose event loops can let the new editor close before
        // this call returns.
        m_messages.reload(m_messageEditor->tellUser());
    }
    if (!m_messageEditor) // closed while a message box of the loading was open
        return nullptr;
    if (place)
        m_messageEditor->moveClientTo(place->x(), place->y());
    present(m_messageEditor);
    return m_messageEditor;
}

HelpWindow* WindowKeeper::openHelp()
{
    if (!m_help)
        watchSuspendingWindow(adopt(m_help, new HelpWindow(), &AppWindow::closed));
    present(m_help);
    return m_help;
}

void WindowKeeper::printHelp(QWidget* parent)
{
    // A guarded copy: printing may close or destroy the help window, so the window is checked
    // again before it is closed.
    if (QPointer<HelpWindow> help = m_help) {
        help->printHelpText();
        if (help)
            help->close();
        return;
    }
    printHelpText(*HelpWindow::helpDocument(), parent);
    if (!m_messageEditor)
        emit lastSuspendingWindowClosed();
}

AboutBox* WindowKeeper::openAbout()
{
    if (!m_about)
        adopt(m_about, new AboutBox(), &QDialog::finished);
    present(m_about);
    return m_about;
}

SelfTestDialog* WindowKeeper::openSelfTest()
{
    if (!m_selfTest)
        adopt(m_selfTest, new SelfTestDialog(), &QDialog::finished);
    present(m_selfTest);
    return m_selfTest;
}

ControlPanel* WindowKeeper::controlPanel() const
{
    return m_controlPanel;
}

MessageEditor* WindowKeeper::messageEditor() const
{
    return m_messageEditor;
}

HelpWindow* WindowKeeper::help() const
{
    return m_help;
}

AboutBox* WindowKeeper::about() const
{
    return m_about;
}

SelfTestDialog* WindowKeeper::selfTest() const
{
    return m_selfTest;
}
