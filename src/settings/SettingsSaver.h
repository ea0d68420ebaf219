#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

struct Settings;

// Keeps the settings file in step with the settings while the program runs. A change is written a
// moment after the last one (a slider drag or a window move writes once), so a session that ends
// without the program's quit, as when the display connection breaks, loses nothing the user set.
// A file that cannot be written is said once, until a save succeeds again.
class SettingsSaver : public QObject {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 1000;

    explicit SettingsSaver(Settings& settings, QObject* parent = nullptr);

    // Runs before each save: puts into the settings what only the windows hold (the panel's place).
    std::function<void()> collect;

    // A setting changed: save once the changes have settled.
    void changed();
    // What the settings hold now counts as what the file holds: a start-up writes nothing.
    void markSaved();
    // Writes the settings now when they differ from the last save (always when `force`); false when
    // the file could not be written.
    bool saveNow(bool force = false);
    // The user already knows the file will not be written (it was refused at start): no second box.
    void failureTold() { m_failureReported = true; }

    const QTimer& timer() const { return m_timer; }

private:
    Settings& m_settings;
    QTimer m_timer;
    QStringList m_saved;
    bool m_failureReported = false;
};
