#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <optional>

class AboutBox;
class AppWindow;
class ControlPanel;
class FlashScheduler;
class HelpWindow;
class MessageEditor;
class MessageStore;
class QWidget;
class SelfTestDialog;
class Settings;

// The program's windows, at most one of each: created when asked to open, forgotten as they close
// (closing destroys a window), and deleted with the keeper when still open.
class WindowKeeper : public QObject {
    Q_OBJECT
public:
    WindowKeeper(Settings& settings, FlashScheduler& scheduler, MessageStore& messages,
                 QObject* parent = nullptr);
    ~WindowKeeper() override;

    // Creates the control panel when there is none; running its opening and showing it are the
    // start-up's.
    ControlPanel* createControlPanel();

    // Each creates its window when none is open, then shows, raises and activates it. A new
    // maintenance window first loads the message file; `place` puts its client area there (counted
    // as the control panel's) before it shows.
    MessageEditor* openMessageEditor(std::optional<QPoint> place = std::nullopt);
    HelpWindow* openHelp();
    AboutBox* openAbout();
    SelfTestDialog* openSelfTest();
    // Prints the open help window's text, with the user's edits, and closes the window; with none
    // open, the shipped help text, and flashing goes on as when the help window closes.
    void printHelp(QWidget* parent);

    // The open window, or null. These never create one.
    ControlPanel* controlPanel() const;
    MessageEditor* messageEditor() const;
    HelpWindow* help() const;
    AboutBox* about() const;
    SelfTestDialog* selfTest() const;

signals:
    // Each after the window's closing handler, while it is still known here.
    void controlPanelClosed();
    // The help window or the maintenance window closed and the other is not open either: nothing
    // holds flashing back any more.
    void lastSuspendingWindowClosed();

private:
    // `closing` is the window's signal that it is closing: AppWindow::closed, or a dialog's finished.
    template <class W, class Closing>
    W* adopt(QPointer<W>& slot, W* window, Closing closing, void (WindowKeeper::*closedSignal)() = nullptr);
    static void present(QWidget* window);
    void watchSuspendingWindow(AppWindow* window);

    Settings& m_settings;
    FlashScheduler& m_scheduler;
    MessageStore& m_messages;
    QPointer<ControlPanel> m_controlPanel;
    QPointer<MessageEditor> m_messageEditor;
    QPointer<HelpWindow> m_help;
    QPointer<AboutBox> m_about;
    QPointer<SelfTestDialog> m_selfTest;
    // Every window created here, closed ones too until they are destroyed.
    QList<QPointer<QWidget>> m_created;
};
