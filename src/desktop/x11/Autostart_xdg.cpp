/*
 * Keeps the user's XDG autostart entry for the program: setEnabled writes or deletes it, and
 * isEnabled reads it back. The entry's file is named after the desktop file name, which is also
 * its icon. Without that name, entryPath is empty and the other calls report no support. execValue
 * quotes the program path for the Exec line.
 */
#include "desktop/Autostart.h"

#include "base/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>

namespace Autostart {

// The Exec key's quoting: reserved characters need double quotes, inside which a backslash goes
// before the quote, backtick, dollar and backslash; the file format then doubles every backslash
// (string escapes) and writes % as %% (field codes).
QString execValue(const QString& program)
{
    // Any of these characters in the path puts the whole value in double quotes.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString value = program;
    // % is not reserved, so doubling it first does not change whether the value is quoted:
    // /opt/a%b becomes /opt/a%%b, unquoted.
    value.replace(QLatin1Char('%'), QLatin1String("%%"));
    bool quote = false;
    for (QChar c : program)
        quote = quote || reserved.contains(c);
    if (quote) {
        QString escaped;
        for (QChar c : std::as_const(value)) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                escaped += QLatin1Char('\\');
            escaped += c;
        }
        value = QLatin1Char('"') + escaped + QLatin1Char('"');
    }
    // The file format's escape runs last, over the quoting's own backslashes too: for the path /a
    // b\c the quoting gives "/a b\\c" and this line gives "/a b\\\\c".
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    // Runs after the backslash doubling, so the backslash of this \n escape stays single and the
    // value keeps to one line.
    value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return value;
}

bool supported()
{
    return !QGuiApplication::desktopFileName().isEmpty();
}

QString entryPath()
{
    if (!supported())
        return QString();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/autostart/") + QGuiApplication::desktopFileName() +
           QStringLiteral(".desktop");
}

bool isEnabled()
{
    const QString path = entryPath();
    QStringList lines;
    // A missing or unreadable entry counts as off.
    if (path.isEmpty() || !TextFile::readLines(path, lines))
        return false;
    // The desktops' own ways of switching an entry off while keeping it.
    for (const QString& line : std::as_const(lines)) {
        const QString l = line.trimmed();
        if (l.compare(QLatin1String("Hidden=true"), Qt::CaseInsensitive) == 0 ||
            l.compare(QLatin1String("X-GNOME-Autostart-enabled=false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

bool setEnabled(bool on, QString* error)
{
    const QString path = entryPath();
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("starting at login is not supported here");
        return false;
    }
    // Off removes the whole entry; one that is already gone counts as done.
    if (!on) {
        QFile file(path);
        if (file.exists() && !file.remove()) {
            if (error)
                *error = file.errorString();
            return false;
        }
        return true;
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("the folder \"%1\" could not be created")
                         .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
        return false;
    }
    const QStringList entry{
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=") + QCoreApplication::applicationName(),
        QStringLiteral("Exec=") + execValue(QCoreApplication::applicationFilePath()),
        QStringLiteral("Icon=") + QGuiApplication::desktopFileName(),
        QStringLiteral("Terminal=false"),
        QStringLiteral("X-GNOME-Autostart-enabled=true"),
    };
    return TextFile::writeLines(path, entry, error);
}

} // namespace Autostart
