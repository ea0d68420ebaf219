#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

// Everything that asks the user or the world something. The Qt implementation talks to the real
// desktop; tests install a scripted stand-in so that no test ever blocks on a modal dialog.
class Desktop {
public:
    enum class Icon { None, Note, Caution, Stop, Question };
    enum class ThreeButtonResult { Action, Cancel, Alternate };

    // The four modifiers of the pause shortcut, read from the global key state.
    struct KeyState {
        bool ctrl = false;  // Ctrl on Linux and Windows, Command on macOS
        bool alt = false;   // Alt / Option
        bool super = false; // Super on Linux, Control on macOS, Windows key on Windows
        bool shift = false;
    };

    virtual ~Desktop() = default;

    // A modal message box with one OK button.
    virtual void messageBox(const QString& text, QWidget* parent = nullptr) = 0;
    // The same with an icon (Caution: a warning). Its last words are never split over two lines.
    virtual void alertBox(const QString& text, Icon /*icon*/, QWidget* parent = nullptr)
    {
        messageBox(text, parent);
    }
    // OK/Cancel with the caution icon and Cancel as the default; true for OK.
    virtual bool confirm(const QString& text, QWidget* parent = nullptr) = 0;
    // Action button (standard affirmative caption), Cancel, and an alternate button.
    virtual ThreeButtonResult threeButton(const QString& title, const QString& message,
                                          const QString& explanation, const QString& alternateCaption,
                                          Icon icon, QWidget* parent = nullptr) = 0;
    // Empty when cancelled.
    virtual QString openFile(const QString& title, const QString& folder, QWidget* parent = nullptr) = 0;
    virtual QString saveFile(const QString& folder, const QString& suggestedName,
                             QWidget* parent = nullptr) = 0;
    // True when the user accepted; `color` then holds the choice.
    virtual bool pickColor(QColor& color, const QString& prompt, QWidget* parent = nullptr) = 0;
    // Runs the print dialog on `printer`; false when cancelled.
    virtual bool printDialog(QPrinter& printer, QWidget* parent = nullptr) = 0;
    virtual void openUrl(const QUrl& url) = 0;
    virtual void beep() = 0;
    virtual KeyState keyState() = 0;
    // Calls `changed` after every change of the key state, where the window system tells of each one;
    // returns false where it does not (the key state must then be polled).
    virtual bool watchKeys(std::function<void()> /*changed*/) { return false; }
    // Displays as they are now, those of the main one's X screen only; display 0 is the main one.
    virtual int displayCount() = 0;
    virtual QRect displayFrame(int index) = 0;
    virtual QRect availableArea(int index) = 0;
    // The program is asked to end from outside (a logout): every dialog and box open now ends as Cancel
    // would (one with only OK as OK), and from now on each answers at once the same way, a box's text
    // going to standard error: nobody is there to answer.
    virtual void endDialogs() = 0;

    static Desktop& instance();
    // `text` with its last space made unbreakable when the last word is short, so that a line
    // never ends in a lone "3)".
    static QString keepLastWordsTogether(const QString& text);
    // Replaces the current implementation (tests); returns the previous one.
    static std::unique_ptr<Desktop> install(std::unique_ptr<Desktop> desktop);
};

class QtDesktop : public Desktop {
public:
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
    void beep() override;
    KeyState keyState() override;
    bool watchKeys(std::function<void()> changed) override;
    int displayCount() override;
    QRect displayFrame(int index) override;
    QRect availableArea(int index) override;
    void endDialogs() override;

private:
    // True, after telling `text` on standard error, once the dialogs have been ended.
    bool unattended(const QString& text = {}) const;
    bool m_ending = false;
};
