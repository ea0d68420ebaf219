#pragma once

#include "desktop/Dialogs.h"
#include "desktop/Displays.h"
#include "desktop/ModifierKeys.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <functional>
#include <memory>

// Dialogs, displays and modifier keys in one stand-in: it records what the program showed and answers
// with what the test queued.
class ScriptedServices : public Dialogs, public Displays, public ModifierKeys {
public:
    // Installs a new stand-in as the dialogs, the displays and the keys; the previous stand-in is
    // destroyed, and this one stays until the next install. ScriptedServicesGuard puts the previous
    // ones back instead.
    static ScriptedServices& install();

    QStringList messages;      // message box texts, in order
    QList<Icon> messageIcons;  // each message box's icon (NoIcon for a plain one)
    QStringList confirmations; // confirmation texts
    QStringList questionMessages;
    QStringList questionAlternatives; // the alternative button's caption
    QList<Icon> questionIcons;
    QStringList openedUrls;
    int beeps = 0;
    int printDialogs = 0;

    QQueue<bool> confirmAnswers;     // default: OK
    QQueue<Answer> questionAnswers;  // default: Reject
    QQueue<QString> openFileAnswers; // default: cancelled
    QQueue<QString> saveFileAnswers; // default: cancelled
    QQueue<QColor> colorAnswers;     // default: cancelled
    bool printAccepted = true;
    std::function<void(QPrinter&)> preparePrinter; // e.g. set a PDF output file

    State keys;
    QList<QRect> frames{QRect(0, 0, 1440, 900)};
    QList<QRect> available{QRect(0, 25, 1440, 875)};
    // Runs at each message box, while it would be open (e.g. to let timers fire).
    std::function<void(const QString&)> onMessageBox;

    void messageBox(const QString& text, QWidget* parent) override;
    void alertBox(const QString& text, Icon icon, QWidget* parent) override;
    bool confirm(const QString& text, QWidget* parent) override;
    Answer question(const QString& title, const QString& message, const QString& explanation,
                    const QString& alternativeCaption, Icon icon, QWidget* parent) override;
    QString openFile(const QString& title, const QString& folder, QWidget* parent) override;
    QString saveFile(const QString& folder, const QString& suggestedName, QWidget* parent) override;
    bool pickColor(QColor& color, const QString& prompt, QWidget* parent) override;
    bool printDialog(QPrinter& printer, QWidget* parent) override;
    void openUrl(const QUrl& url) override;
    void beep() override { ++beeps; }
    State keyState() override { return keys; }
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

// A new stand-in for the lifetime of this guard; then the dialogs, displays and keys it replaced are
// back.
class ScriptedServicesGuard {
public:
    ScriptedServicesGuard();
    ~ScriptedServicesGuard();
    ScriptedServicesGuard(const ScriptedServicesGuard&) = delete;
    ScriptedServicesGuard& operator=(const ScriptedServicesGuard&) = delete;
    ScriptedServices& services() const { return *m_services; }

private:
    std::unique_ptr<ScriptedServices> m_services;
    Dialogs* m_previousDialogs;
    Displays* m_previousDisplays;
    ModifierKeys* m_previousKeys;
};
