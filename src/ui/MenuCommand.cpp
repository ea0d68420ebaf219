#include "ui/MenuCommand.h"

#include <QMetaEnum>

QString menuCommandName(MenuCommand command)
{
    return QLatin1String(QMetaEnum::fromType<MenuCommand>().valueToKey(int(command)));
}

std::optional<MenuCommand> menuCommandNamed(const QString& name)
{
    // Plain names only: the meta-enum would also take one qualified by its scope.
    if (name.contains(QLatin1Char(':')))
        return std::nullopt;
    bool ok = false;
    const int value = QMetaEnum::fromType<MenuCommand>().keyToValue(name.toLatin1().constData(), &ok);
    if (!ok)
        return std::nullopt;
    return MenuCommand(value);
}
