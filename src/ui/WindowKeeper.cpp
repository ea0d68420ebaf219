#include "ui/WindowKeeper.h"

#include "messages/MessageStore.h"
#include "ui/AboutBox.h"
#include "ui/ControlPanel.h"
#include "ui/HelpWindow.h"
#include "ui/MessageEditor.h"
#include "ui/VersionWindow.h"

WindowKeeper::WindowKeeper(Settings& settings, FlashScheduler& scheduler, MessageStore& messages,
                           QObject* parent)
    : QObject(parent), m_settings(settings), m_scheduler(scheduler), m_messages(messages)
{
}

WindowKeeper::~WindowKeeper()
{
    // The windows refer to the messages and to this keeper; none may outlive them. Deleted as
    // they are, without their closing handlers.
    for (const QPointer<AppWindow>& window : std::as_const(m_created))
        delete window.data();
}

template <class W> W* WindowKeeper::adopt(QPointer<W>& slot, W* window, void (WindowKeeper::*closedSignal)())
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    slot = window;
    m_created.removeAll(nullptr);
    m_created.append(window);
    connect(window, &AppWindow::closed, this, [this, &slot, window, closedSignal] {
        if (closedSignal)
            emit(this->*closedSignal)();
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
              &WindowKeeper::controlPanelClosed);
    return m_controlPanel;
}

MessageEditor* WindowKeeper::openMessageEditor(std::optional<QPoint> place)
{
    if (!m_messageEditor) {
        watchSuspendingWindow(adopt(m_messageEditor, new MessageEditor(m_messages)));
        m_messages.reload(m_messageEditor->tellUser());
    }
    if (!m_messageEditor) // closed while a message box of the loading was open
        return nullptr;
    if (place)
        m_messageEditor->moveClientTo(place->x(), place->y());
    present(m_messageEditor);
    return m_messageEditor;
}

HelpWindow* WindowKeeper::openHelpUnseen()
{
    if (!m_help)
        watchSuspendingWindow(adopt(m_help, new HelpWindow()));
    return m_help;
}

HelpWindow* WindowKeeper::openHelp()
{
    present(openHelpUnseen());
    return m_help;
}

AboutBox* WindowKeeper::openAbout()
{
    if (!m_about)
        adopt(m_about, new AboutBox());
    present(m_about);
    return m_about;
}

VersionWindow* WindowKeeper::openVersionWindow()
{
    if (!m_versionWindow)
        adopt(m_versionWindow, new VersionWindow());
    present(m_versionWindow);
    return m_versionWindow;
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

VersionWindow* WindowKeeper::versionWindow() const
{
    return m_versionWindow;
}
