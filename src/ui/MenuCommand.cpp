#include "ui/MenuCommand.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<MenuCommand, const char*>, 16> kNames{{
    {MenuCommand::FilePrintHelp, "FilePrintHelp"},
    {MenuCommand::FileStartAtLogin, "FileStartAtLogin"},
    {MenuCommand::FileQuit, "FileQuit"},
    {MenuCommand::EditUndo, "EditUndo"},
    {MenuCommand::EditCut, "EditCut"},
    {MenuCommand::EditCopy, "EditCopy"},
    {MenuCommand::EditPaste, "EditPaste"},
    {MenuCommand::EditClear, "EditClear"},
    {MenuCommand::EditSelectAll, "EditSelectAll"},
    {MenuCommand::MessagesShow, "MessagesShow"},
    {MenuCommand::TimeOnScreenNormal, "TimeOnScreenNormal"},
    {MenuCommand::TimeOnScreenShorter, "TimeOnScreenShorter"},
    {MenuCommand::TimeOnScreenShortest, "TimeOnScreenShortest"},
    {MenuCommand::CheckForUpdates, "CheckForUpdates"},
    {MenuCommand::HelpShow, "HelpShow"},
    {MenuCommand::HelpAbout, "HelpAbout"},
}};
} // namespace

QString menuCommandName(MenuCommand command)
{
    for (const auto& [c, name] : kNames)
        if (c == command)
            return QLatin1String(name);
    return {};
}

std::optional<MenuCommand> menuCommandNamed(const QString& name)
{
    for (const auto& [c, n] : kNames)
        if (name == QLatin1String(n))
            return c;
    return std::nullopt;
}
