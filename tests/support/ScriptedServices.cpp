/*
 * Implements the scripted dialogs, displays and modifier keys. Each dialog method appends what it
 * was asked to a public list. Where the method must answer, it takes the next answer the test
 * queued, or a fixed default once that queue is empty. install() keeps one instance alive for the
 * rest of the process, while ScriptedServicesGuard swaps a new one in and puts back whatever it
 * replaced.
 */
#include "support/ScriptedServices.h"

namespace {
void installAll(ScriptedServices* services)
{
    Dialogs::install(services);
    Displays::install(services);
    ModifierKeys::install(services);
}
} // namespace

ScriptedServices& ScriptedServices::install()
{
    // Kept here: the program only borrows what is installed.
    static std::unique_ptr<ScriptedServices> installed;
    auto services = std::make_unique<ScriptedServices>();
    installAll(services.get());
    // Assigned only after the new instance is installed, so the previous one, which this
    // assignment destroys, is no longer what the program borrows.
    installed = std::move(services);
    return *installed;
}

// Members are initialised in declaration order, so each install below already sees m_services
// built and hands back the service it replaced.
ScriptedServicesGuard::ScriptedServicesGuard()
    : m_services(std::make_unique<ScriptedServices>()), m_previousDialogs(Dialogs::install(m_services.get())),
      m_previousDisplays(Displays::install(m_services.get())),
      m_previousKeys(ModifierKeys::install(m_services.get()))
{
}

// The previous services go back here, before m_services is destroyed after this body, so nothing
// stays installed once it no longer exists.
ScriptedServicesGuard::~ScriptedServicesGuard()
{
    Dialogs::install(m_previousDialogs);
    Displays::install(m_previousDisplays);
    ModifierKeys::install(m_previousKeys);
}

void ScriptedServices::messageBox(const QString& text, QWidget*)
{
    messages.append(text);
    messageIcons.append(Icon::NoIcon);
    if (onMessageBox)
        onMessageBox(text);
}

void ScriptedServices::alertBox(const QString& text, Icon icon, QWidget* parent)
{
    messageBox(text, parent);
    // messageBox has just appended NoIcon, so last() is this alert's entry; onMessageBox therefore
    // runs before the real icon is recorded.
    messageIcons.last() = icon;
}

bool ScriptedServices::confirm(const QString& text, QWidget*)
{
    confirmations.append(text);
    return confirmAnswers.isEmpty() ? true : confirmAnswers.dequeue();
}

Dialogs::Answer ScriptedServices::question(const QString& title, const QString& message,
                                           const QString& explanation, const QString& alternativeCaption,
                                           Icon icon, QWidget*)
{
    questionAlternatives.append(alternativeCaption);
    questionIcons.append(icon);
    // The three texts are joined by newlines, so title "T", message "M" and explanation "E" are
    // recorded as "T\nM\nE".
    questionMessages.append(title + QLatin1Char('\n') + message + QLatin1Char('\n') + explanation);
    return questionAnswers.isEmpty() ? Answer::Reject : questionAnswers.dequeue();
}

QString ScriptedServices::openFile(const QString& title, const QString& folder, QWidget*)
{
    openFileTitles.append(title);
    dialogFolders.append(folder);
    return openFileAnswers.isEmpty() ? QString() : openFileAnswers.dequeue();
}

QString ScriptedServices::saveFile(const QString& folder, const QString& suggestedName, QWidget*)
{
    dialogFolders.append(folder);
    suggestedNames.append(suggestedName);
    return saveFileAnswers.isEmpty() ? QString() : saveFileAnswers.dequeue();
}

bool ScriptedServices::pickColor(QColor& color, const QString& prompt, QWidget*)
{
    colorPrompts.append(prompt);
    if (colorAnswers.isEmpty())
        return false;
    color = colorAnswers.dequeue();
    return true;
}

bool ScriptedServices::printDialog(QPrinter& printer, QWidget*)
{
    ++printDialogs;
    // The printer is prepared only when the dialog is accepted, so a rejected dialog leaves it as
    // the caller gave it.
    if (printAccepted && preparePrinter)
        preparePrinter(printer);
    return printAccepted;
}

void ScriptedServices::openUrl(const QUrl& url)
{
    openedUrls.append(url.toString());
}
