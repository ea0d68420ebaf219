#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class Settings;

// Keeps the settings file in step with the settings while the program runs. A change is written a
// moment after the last one (a slider drag or a window move writes once), so a session that ends
// without the program's quit, as when the display connection breaks, loses nothing the user set.
// A save that fails is said to the caller through saveFailed(); telling the user is the caller's.
class SettingsSaver : public QObject {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 1000;

    explicit SettingsSaver(Settings& settings, QObject* parent = nullptr);

    // What the settings hold now counts as what the file holds: a start-up writes nothing. Changes
    // from then on are saved once they have settled.
    void markSaved();
    // Writes the settings now when they differ from the last save (always when `force`); false when
    // the file could not be written.
    bool saveNow(bool force = false);

    const QTimer& timer() const { return m_timer; }

signals:
    void saved();
    // The file could not be written; `message` says so to the user, with the file and the reason.
    void saveFailed(const QString& message);

private:
    void settingsChanged();

    Settings& m_settings;
    QTimer m_timer;
    QStringList m_saved;
    bool m_watching = false;
};
