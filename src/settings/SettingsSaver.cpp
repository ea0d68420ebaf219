/*
 * Debounces settings changes into file writes. changed() restarts a one-second single-shot timer
 * whose timeout calls saveNow, which writes only when the file lines differ from those last saved.
 */
#include "settings/SettingsSaver.h"

#include "base/Paths.h"
#include "desktop/Dialogs.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>

SettingsSaver::SettingsSaver(Settings& settings, QObject* parent) : QObject(parent), m_settings(settings)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kSettleMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { saveNow(); });
}

void SettingsSaver::changed()
{
    m_timer.start(); // restarts the countdown
}

void SettingsSaver::markSaved()
{
    m_timer.stop();
    if (collect)
        collect();
    // The baseline saveNow compares against; collect, when set, runs first here and in saveNow, so
    // both take the lines after it.
    m_saved = m_settings.fileLines();
}

bool SettingsSaver::saveNow(bool force)
{
    m_timer.stop();
    if (collect)
        collect();
    const QStringList lines = m_settings.fileLines();
    if (!force && lines == m_saved)
        return true;
    const QString path = Settings::filePath();
    QString error;
    if (m_settings.save(path, &error)) {
        m_saved = lines;
        m_failureReported = false;
        return true;
    }
    // Only the first failure in a row is shown; a later success clears the flag, so the next
    // failure is shown again.
    if (!m_failureReported) {
        m_failureReported = true;
        QString text = QStringLiteral("The settings could not be saved to \"%1\": %2.")
                           .arg(Paths::forUser(path), Paths::settingsWriteError(path, error));
        if (QFileInfo(path).isFile())
            text += QStringLiteral(" The previous file was kept.");
        Dialogs::instance().messageBox(text);
    }
    return false;
}
