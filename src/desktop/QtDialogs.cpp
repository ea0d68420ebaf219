/*
 * Shows Qt message boxes, questions, and file, colour and print pickers for the Dialogs interface,
 * each run modally with exec() or one of Qt's static getters. Every method first asks
 * unattended(). Once endDialogs has set m_ending, no new dialog opens and each method returns its
 * refusal value (nothing, false, an empty string or Reject); message and alert texts go to
 * standard error instead. endDialogs also rejects any modal dialogs already open, so callers
 * blocked in them get an answer. openUrl and beep pass straight to Qt.
 */
#include "desktop/QtDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <cstdio>

void QtDialogs::messageBox(const QString& text, QWidget* parent)
{
    // After endDialogs the text is written to standard error and the method returns without
    // showing anything.
    if (unattended(text))
        return;
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    parent);
    // Message texts and file names are the user's: never rendered as rich text, images or links.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void QtDialogs::alertBox(const QString& text, Icon icon, QWidget* parent)
{
    if (unattended(text))
        return;
    // Any Icon value not matched here, NoIcon included, shows no icon.
    const QMessageBox::Icon shown = icon == Icon::Warning       ? QMessageBox::Warning
                                    : icon == Icon::Critical    ? QMessageBox::Critical
                                    : icon == Icon::Information ? QMessageBox::Information
                                    : icon == Icon::Question    ? QMessageBox::Question
                                                                : QMessageBox::NoIcon;
    // Only this box passes its text through keepLastWordsTogether; messageBox shows the text
    // unchanged.
    QMessageBox box(shown, QGuiApplication::applicationDisplayName(), keepLastWordsTogether(text),
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtDialogs::confirm(const QString& text, QWidget* parent)
{
    // No text is given, so once dialogs have ended nothing is printed and the answer is "not
    // confirmed".
    if (unattended())
        return false;
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    // Cancel is the default button, so Enter declines; only a press of Ok returns true.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

Dialogs::Answer QtDialogs::question(const QString& title, const QString& message, const QString& explanation,
                                    const QString& alternativeCaption, Icon icon, QWidget* parent)
{
    if (unattended())
        return Answer::Reject;
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(message);
    box.setInformativeText(explanation);
    // The texts may come from outside (a downloaded description): show them as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    // setTextFormat covers only the main text, so the informative label is found by Qt's internal
    // object name; if no child has that name the lookup yields null and the step is skipped.
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    switch (icon) {
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::NoIcon:
        break;
    }
    QPushButton* action = box.addButton(QMessageBox::Ok);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    QPushButton* alternate = box.addButton(alternativeCaption, QMessageBox::ActionRole);
    box.setDefaultButton(action);
    // Escape and the window's close button both count as Cancel.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == action)
        return Answer::Accept;
    if (box.clickedButton() == alternate)
        return Answer::Alternative;
    // Cancel, Escape, closing the window and a rejection by endDialogs all end here.
    return Answer::Reject;
}

QString QtDialogs::openFile(const QString& title, const QString& folder, QWidget* parent)
{
    if (unattended())
        return {};
    return QFileDialog::getOpenFileName(parent, title, folder, QObject::tr("All Files (*)"));
}

QString QtDialogs::saveFile(const QString& folder, const QString& suggestedName, QWidget* parent)
{
    if (unattended())
        return {};
    // The folder and name are joined with a slash, e.g. "/home/u" and "notes.txt" give
    // "/home/u/notes.txt".
    return QFileDialog::getSaveFileName(parent, QString(), folder + QLatin1Char('/') + suggestedName,
                                        QObject::tr("All Files (*)"));
}

bool QtDialogs::pickColor(QColor& color, const QString& prompt, QWidget* parent)
{
    if (unattended())
        return false;
    // Cancelling gives an invalid colour, which leaves `color` as it was and returns false.
    QColor chosen = QColorDialog::getColor(color, parent, prompt);
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

bool QtDialogs::printDialog(QPrinter& printer, QWidget* parent)
{
    if (unattended())
        return false;
    QPrintDialog dialog(&printer, parent);
    // The dialog writes the chosen settings into `printer`; only Accepted counts as a yes.
    return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::endDialogs()
{
    // Set before any dialog is closed, so code that runs as those dialogs return cannot open a new
    // one.
    m_ending = true;
    // Qt's own dialogs (files, colours, printing) and ours included; each one's event loop unwinds as
    // its caller gets the answer.
    QList<QPointer<QDialog>> open;
    // Guarded pointers are collected first because closing one dialog may delete it or others; a
    // pointer that has become null is skipped.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible() && dialog->isModal())
            open.append(dialog);
    for (const QPointer<QDialog>& dialog : std::as_const(open))
        if (dialog)
            dialog->done(QDialog::Rejected);
}

bool QtDialogs::unattended(const QString& text) const
{
    if (!m_ending)
        return false;
    // simplified() folds line breaks and runs of spaces so the message stays on one line, e.g.
    // "Disk\n  full" prints as "glimmerline: Disk full".
    if (!text.isEmpty())
        std::fprintf(stderr, "glimmerline: %s\n", text.simplified().toLocal8Bit().constData());
    return true;
}

void QtDialogs::openUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

void QtDialogs::beep()
{
    QApplication::beep();
}
