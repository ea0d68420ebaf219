/*
 * Declares the Qt-widget implementation of Dialogs, whose overrides open nothing and return their
 * refusal value once endDialogs has set m_ending.
 */
#pragma once

#include "desktop/Dialogs.h"

// The dialogs of Qt's widgets.
class QtDialogs : public Dialogs {
public:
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
    void beep() override;
    // Closes every open modal dialog as rejected and makes all later calls return at once.
    void endDialogs() override;

private:
    // True, after telling `text` on standard error, once the dialogs have been ended.
    bool unattended(const QString& text = {}) const;
    // Set only by endDialogs and never cleared, so from then on this object shows no dialog again.
    bool m_ending = false;
};
