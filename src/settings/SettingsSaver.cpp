#include "settings/SettingsSaver.h"

#include "base/Paths.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

#include <QFileInfo>

SettingsSaver::SettingsSaver(Settings& settings, QObject* parent) : QObject(parent), m_settings(settings)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kSettleMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { saveNow(); });
    connect(&m_settings, &Settings::changed, this, &SettingsSaver::settingsChanged);
}

void SettingsSaver::settingsChanged()
{
    // What the start-up sets is no change of the user's.
    if (m_watching)
        m_timer.start(); // restarts the countdown
}

void SettingsSaver::markSaved()
{
    m_timer.stop();
    m_saved = SettingsFile::lines(m_settings.values());
    m_watching = true;
}

bool SettingsSaver::saveNow(bool force)
{
    m_timer.stop();
    const QStringList lines = SettingsFile::lines(m_settings.values());
    if (!force && lines == m_saved)
        return true;
    const QString path = Settings::filePath();
    QString error;
    if (SettingsFile::write(path, m_settings.values(), &error)) {
        m_saved = lines;
        emit saved();
        return true;
    }
    QString message = QStringLiteral("The settings could not be saved to \"%1\": %2.")
                          .arg(Paths::forUser(path), Paths::settingsWriteError(path, error));
    if (QFileInfo(path).isFile())
        message += QStringLiteral(" The previous file was kept.");
    emit saveFailed(message);
    return false;
}
