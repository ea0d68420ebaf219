#pragma once

#include <QString>
#include <array>
#include <optional>

// The commands of the program's menus. Each has a name its menu item carries as objectName.
enum class MenuCommand {
    FilePrintHelp,
    FileStartAtLogin,
    FileQuit,
    EditUndo,
    EditCut,
    EditCopy,
    EditPaste,
    EditClear,
    EditSelectAll,
    MessagesShow,
    TimeOnScreenNormal,
    TimeOnScreenShorter,
    TimeOnScreenShortest,
    CheckForUpdates,
    HelpShow,
    HelpAbout,
};

QString menuCommandName(MenuCommand command);
// The command of this name, if there is one.
std::optional<MenuCommand> menuCommandNamed(const QString& name);

// The Time On Screen items, in the order of the flash's choices (FlashChoices::kTimeOnScreen).
inline constexpr std::array<MenuCommand, 3> kTimeOnScreenCommands{
    MenuCommand::TimeOnScreenNormal, MenuCommand::TimeOnScreenShorter, MenuCommand::TimeOnScreenShortest};
