/*
 * Keeps the installed Dialogs for instance(), which ends the program when none is set, and joins a
 * short last word to its line.
 */
#include "desktop/Dialogs.h"

#include <QtGlobal>
#include <utility>

namespace {
Dialogs* s_dialogs = nullptr;
} // namespace

Dialogs& Dialogs::instance()
{
    if (!s_dialogs)
        qFatal("No dialogs installed: start-up installs them before anything asks");
    return *s_dialogs;
}

Dialogs* Dialogs::install(Dialogs* dialogs)
{
    return std::exchange(s_dialogs, dialogs);
}

QString Dialogs::keepLastWordsTogether(const QString& text)
{
    const qsizetype space = text.lastIndexOf(QLatin1Char(' '));
    // For "Press 3)", size 8 minus space index 5 gives 3, at most 12, so that space becomes a
    // no-break space.
    if (space <= 0 || text.size() - space > 12)
        return text;
    QString kept = text;
    kept[space] = QChar(0x00A0);
    return kept;
}
