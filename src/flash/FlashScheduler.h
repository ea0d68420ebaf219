#pragma once

#include "base/Random.h"
#include "flash/FlashOverlay.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class ModifierKeys;
class Settings;

// The flash cycle: when the next message flashes, which one, on which displays and for how long;
// the pause keys with their latch. It reads the settings as the control panel changes them, and never
// changes them. Each
// overlay times its own flash: the cycle only says for how long.
class FlashScheduler : public QObject {
    Q_OBJECT
public:
    explicit FlashScheduler(const Settings& settings, QObject* parent = nullptr);

    // The overlays it flashes in; `external` is null with one display.
    void setOverlays(FlashOverlay* main, FlashOverlay* external);
    FlashOverlay* mainOverlay() const { return m_main; }
    FlashOverlay* externalOverlay() const { return m_external; }
    // The texts to flash, in list order.
    void setMessages(const QStringList& texts) { m_messages = texts; }
    const QStringList& messages() const { return m_messages; }
    // The font scale of the main display (its available width / 170).
    void setScale(int scale) { m_scale = scale; }
    int scale() const { return m_scale; }

    // Sets the first flash a second ahead; resume() starts the cycle, then every drawn interval.
    // stop() holds the cycle until resume() (while help or the message editor is open).
    void begin();
    void resume();
    void stop();
    bool isRunning() const { return m_nextFlash.isActive(); }

    // Shows the next message on each display it goes to and draws the next interval.
    void flashNextMessage();
    // End a flash before its time.
    void hideMainFlash();
    void hideExternalFlash();
    // How a message is drawn now, from the settings.
    FlashLook currentLook() const;
    // The message of the last flash (reversed if it was).
    const QString& currentText() const { return m_text; }

    // The user's pause (the keys, the commands), which the control panel shows.
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    // The screen is locked or blanked: nothing flashes and a flash up ends now, whatever the user's pause.
    bool isScreenLocked() const { return m_screenLocked; }
    void setScreenLocked(bool locked);

    // The interval setting changed: the next interval is drawn anew.
    void intervalChanged();
    // The overlays follow the darkness setting, and the main display's is taken down when it is off.
    void setDarkness(int darkness);
    void setMainDisplay(bool on);
    // How long each flash from now on stays on the screen, in ms.
    void setTimeOnScreen(int period);
    int timeOnScreen() const { return m_timeOnScreen; }
    // While the pointer rests in the control panel's top-right corner flashes stay up a second.
    void holdFlashes(bool hold);

    // Starts reading the pause keys from `keys`, which outlive the scheduler: sampled, or where the
    // window system reports each change, watched and sampled only while one is held.
    void watchPauseKeys(ModifierKeys& keys);
    // The four pause keys held together toggle the pause; the latch keeps one press from toggling
    // again and again.
    void pollPauseKeys();
    // Keys sampled only while a modifier is held, where the system reports key changes.
    void keysChanged();
    void releaseLatch() { m_latched = false; }

    // The draws of the order and of the intervals (tests seed them).
    Random& orderRandom() { return m_orderRandom; }
    Random& intervalRandom() { return m_intervalRandom; }
    int nextInterval() const { return m_nextInterval; }
    int listPosition() const { return m_position; }

    QTimer& nextFlashTimer() { return m_nextFlash; }
    QTimer& keySampleTimer() { return m_keySample; }
    QTimer& latchTimer() { return m_latch; }

signals:
    void pausedChanged(bool paused);

private:
    const Settings& m_settings;
    ModifierKeys* m_keys = nullptr;
    QPointer<FlashOverlay> m_main;
    QPointer<FlashOverlay> m_external;
    QStringList m_messages;
    QString m_text;
    int m_scale = 0;
    int m_position = 0; // list order: the row flashed last
    int m_nextInterval = 0;
    int m_timeOnScreen = 30;
    bool m_paused = false;
    bool m_screenLocked = false;
    bool m_latched = false;
    Random m_orderRandom;
    Random m_intervalRandom;
    QTimer m_nextFlash;
    QTimer m_keySample;
    QTimer m_latch;
};
