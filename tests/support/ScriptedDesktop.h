#pragma once

#include "desktop/Desktop.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <functional>
#include <memory>

// A Desktop that records what the program showed and answers with what the test queued.
class ScriptedDesktop : public Desktop {
public:
    // Installs a new stand-in in place of the current Desktop, which is destroyed; it stays until the
    // next install. ScriptedDesktopGuard puts the previous one back instead.
    static ScriptedDesktop& install();

    QStringList messages;      // message box texts, in order
    QList<Icon> messageIcons;  // each message box's icon (None for a plain one)
    QStringList confirmations; // confirmation texts
    QStringList threeButtonMessages;
    QStringList threeButtonAlternates; // the alternate button's caption
    QList<Icon> threeButtonIcons;
    QStringList openedUrls;
    int beeps = 0;
    int printDialogs = 0;

    QQueue<bool> confirmAnswers;                  // default: OK
    QQueue<ThreeButtonResult> threeButtonAnswers; // default: Cancel
    QQueue<QString> openFileAnswers;              // default: cancelled
    QQueue<QString> saveFileAnswers;              // default: cancelled
    QQueue<QColor> colorAnswers;                  // default: cancelled
    bool printAccepted = true;
    std::function<void(QPrinter&)> preparePrinter; // e.g. set a PDF output file

    KeyState keys;
    QList<QRect> frames{QRect(0, 0, 1440, 900)};
    QList<QRect> available{QRect(0, 25, 1440, 875)};
    // Runs at each message box, while it would be open (e.g. to let timers fire).
    std::function<void(const QString&)> onMessageBox;

    void messageBox(const QString& text, QWidget* parent) override;
    void alertBox(const QString& text, Icon icon, QWidget* parent) override;
    bool confirm(const QString& text, QWidget* parent) override;
    ThreeButtonResult threeButton(const QString& title, const QString& message, const QString& explanation,
                                  const QString& alternateCaption, Icon icon, QWidget* parent) override;
    QString openFile(const QString& title, const QString& folder, QWidget* parent) override;
    QString saveFile(const QString& folder, const QString& suggestedName, QWidget* parent) override;
    bool pickColor(QColor& color, const QString& prompt, QWidget* parent) override;
    bool printDialog(QPrinter& printer, QWidget* parent) override;
    void openUrl(const QUrl& url) override;
    void beep() override { ++beeps; }
    KeyState keyState() override { return keys; }
    // Set to report key changes as X11 does; keysChanged is then the program's callback.
    bool reportsKeyChanges = false;
    std::function<void()> keysChanged;
    bool watchKeys(std::function<void()> changed) override
    {
        keysChanged = std::move(changed);
        return reportsKeyChanges;
    }
    int displayCount() override { return int(frames.size()); }
    QRect displayFrame(int index) override { return frames.value(index); }
    QRect availableArea(int index) override { return available.value(index, frames.value(index)); }
    bool dialogsEnded = false;
    void endDialogs() override { dialogsEnded = true; }

    // What the dialogs were asked with.
    QStringList openFileTitles;
    QStringList dialogFolders;
    QStringList suggestedNames;
    QStringList colorPrompts;
};

// A new stand-in for the lifetime of this guard; then the Desktop it replaced is back.
class ScriptedDesktopGuard {
public:
    ScriptedDesktopGuard();
    ~ScriptedDesktopGuard();
    ScriptedDesktopGuard(const ScriptedDesktopGuard&) = delete;
    ScriptedDesktopGuard& operator=(const ScriptedDesktopGuard&) = delete;
    ScriptedDesktop& desktop() const { return *m_desktop; }

private:
    ScriptedDesktop* m_desktop;
    std::unique_ptr<Desktop> m_previous;
};
