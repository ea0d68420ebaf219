#pragma once

#include <QString>
#include <optional>

// The commands of the program's menus. Each has the layout name its item carries as objectName.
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
    CheckforUpdateCheckNow,
    HelpShow,
    HelpAbout,
};

QString menuCommandName(MenuCommand command);
// The command with this layout name, if there is one.
std::optional<MenuCommand> menuCommandNamed(const QString& name);
