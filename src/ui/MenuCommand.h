#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace MenuCommands {
Q_NAMESPACE
// The commands of the program's menus. Each enumerator's name is the objectName its menu item carries.
enum class Command {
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
Q_ENUM_NS(Command)
} // namespace MenuCommands

using MenuCommand = MenuCommands::Command;

QString menuCommandName(MenuCommand command);
// The command of this name, if there is one.
std::optional<MenuCommand> menuCommandNamed(const QString& name);

// The Time On Screen items, in the order of the flash's choices (FlashChoices::kTimeOnScreen).
inline constexpr std::array<MenuCommand, 3> kTimeOnScreenCommands{
    MenuCommand::TimeOnScreenNormal, MenuCommand::TimeOnScreenShorter, MenuCommand::TimeOnScreenShortest};
