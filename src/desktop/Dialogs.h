#pragma once

#include <QColor>
#include <QString>
#include <QUrl>

class QPrinter;
class QWidget;

// What asks the user something: message boxes, questions, the file, colour and print dialogs, and the
// web browser and the alert sound. main installs the Qt one before anything asks; tests install a
// scripted stand-in so that no test ever blocks on a modal dialog.
class Dialogs {
public:
    // QMessageBox's icons.
    enum class Icon { NoIcon, Information, Warning, Critical, Question };
    // The button the user pressed in a question, by its role.
    enum class Answer { Accept, Reject, Alternative };

    virtual ~Dialogs() = default;

    // A modal message box with one OK button.
    virtual void messageBox(const QString& text, QWidget* parent = nullptr) = 0;
    // The same with an icon (Warning: a warning). Its last words are never split over two lines.
    virtual void alertBox(const QString& text, Icon /*icon*/, QWidget* parent = nullptr)
    {
        messageBox(text, parent);
    }
    // OK/Cancel with the warning icon and Cancel as the default; true for OK.
    virtual bool confirm(const QString& text, QWidget* parent = nullptr) = 0;
    // OK (accept, the default), Cancel (reject) and a button of the caller's for another way.
    virtual Answer question(const QString& title, const QString& message, const QString& explanation,
                            const QString& alternativeCaption, Icon icon, QWidget* parent = nullptr) = 0;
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
    // The program is asked to end from outside (a logout): every dialog and box open now ends as Cancel
    // would (one with only OK as OK), and from now on each answers at once the same way, a box's text
    // going to standard error: nobody is there to answer.
    virtual void endDialogs() = 0;

    // The dialogs start-up installed.
    static Dialogs& instance();
    // Makes `dialogs` (kept by the caller) the ones every window asks; returns the previous ones.
    static Dialogs* install(Dialogs* dialogs);
    // `text` with its last space made unbreakable when the last word is short, so that a line
    // never ends in a lone "3)".
    static QString keepLastWordsTogether(const QString& text);
};
