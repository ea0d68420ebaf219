#include "support/ScriptedDesktop.h"

ScriptedDesktop& ScriptedDesktop::install()
{
    auto desktop = std::make_unique<ScriptedDesktop>();
    ScriptedDesktop& ref = *desktop;
    Desktop::install(std::move(desktop));
    return ref;
}

ScriptedDesktopGuard::ScriptedDesktopGuard()
{
    auto desktop = std::make_unique<ScriptedDesktop>();
    // The pointer is taken before the move; from here on Desktop owns the object.
    m_desktop = desktop.get();
    m_previous = Desktop::install(std::move(desktop));
}

ScriptedDesktopGuard::~ScriptedDesktopGuard()
{
    Desktop::install(std::move(m_previous));
}

void ScriptedDesktop::messageBox(const QString& text, QWidget*)
{
    messages.append(text);
    messageIcons.append(Icon::None);
    if (onMessageBox)
        onMessageBox(text);
}

void ScriptedDesktop::alertBox(const QString& text, Icon icon, QWidget* parent)
{
    // Goes through messageBox so onMessageBox runs too, then overwrites the None it appended,
    // keeping messages and messageIcons the same length.
    messageBox(text, parent);
    messageIcons.last() = icon;
}

bool ScriptedDesktop::confirm(const QString& text, QWidget*)
{
    confirmations.append(text);
    return confirmAnswers.isEmpty() ? true : confirmAnswers.dequeue();
}

Desktop::ThreeButtonResult ScriptedDesktop::threeButton(const QString& title, const QString& message,
                                                        const QString& explanation,
                                                        const QString& alternateCaption, Icon icon, QWidget*)
{
    threeButtonAlternates.append(alternateCaption);
    threeButtonIcons.append(icon);
    // Title, message and explanation are joined by newlines into one entry.
    threeButtonMessages.append(title + QLatin1Char('\n') + message + QLatin1Char('\n') + explanation);
    return threeButtonAnswers.isEmpty() ? ThreeButtonResult::Cancel : threeButtonAnswers.dequeue();
}

QString ScriptedDesktop::openFile(const QString& title, const QString& folder, QWidget*)
{
    openFileTitles.append(title);
    dialogFolders.append(folder);
    return openFileAnswers.isEmpty() ? QString() : openFileAnswers.dequeue();
}

QString ScriptedDesktop::saveFile(const QString& folder, const QString& suggestedName, QWidget*)
{
    dialogFolders.append(folder);
    suggestedNames.append(suggestedName);
    return saveFileAnswers.isEmpty() ? QString() : saveFileAnswers.dequeue();
}

bool ScriptedDesktop::pickColor(QColor& color, const QString& prompt, QWidget*)
{
    colorPrompts.append(prompt);
    if (colorAnswers.isEmpty())
        return false;
    color = colorAnswers.dequeue();
    return true;
}

bool ScriptedDesktop::printDialog(QPrinter& printer, QWidget*)
{
    ++printDialogs;
    // preparePrinter runs only for an accepted dialog; a cancelled one leaves the printer as
    // given.
    if (printAccepted && preparePrinter)
        preparePrinter(printer);
    return printAccepted;
}

void ScriptedDesktop::openUrl(const QUrl& url)
{
    openedUrls.append(url.toString());
}
