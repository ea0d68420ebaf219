#include "flash/FlashScheduler.h"

#include "desktop/Displays.h"
#include "desktop/ModifierKeys.h"
#include "flash/FlashChoices.h"
#include "flash/FlashOverlay.h"
#include "settings/Settings.h"

FlashScheduler::FlashScheduler(const Settings& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
    // The intervals are drawn to the millisecond: the coarse default may be 5 % off.
    m_nextFlash.setTimerType(Qt::PreciseTimer);
    m_nextFlash.setInterval(35000);
    connect(&m_nextFlash, &QTimer::timeout, this, &FlashScheduler::flashNextMessage);
    m_latch.setSingleShot(true);
    m_latch.setInterval(500);
    connect(&m_latch, &QTimer::timeout, this, &FlashScheduler::releaseLatch);
    m_keySample.setInterval(50);
    connect(&m_keySample, &QTimer::timeout, this, &FlashScheduler::pollPauseKeys);
}

void FlashScheduler::watchPauseKeys(ModifierKeys& keys)
{
    m_keys = &keys;
    m_keySample.start();
    // Where the window system reports every key change, the keys are sampled only while one of them is
    // held: no wake-up twenty times a second for keys nobody presses.
    QPointer<FlashScheduler> self(this);
    if (keys.watchKeys([self] {
            if (self)
                self->keysChanged();
        }))
        keysChanged();
}

void FlashScheduler::setOverlays(FlashOverlay* main, FlashOverlay* external)
{
    for (FlashOverlay* old : {m_main.data(), m_external.data()})
        if (old)
            disconnect(old, nullptr, this, nullptr);
    m_main = main;
    m_external = external;
    // A moved or resized overlay draws the current message again, for the whole Time On Screen. A
    // hidden one has nothing to redraw: its next flash is laid out for its new size anyway.
    for (FlashOverlay* overlay : {main, external})
        if (overlay)
            connect(overlay, &FlashOverlay::needsRedraw, this, [this, overlay] {
                if (overlay->isShown())
                    overlay->flash(m_text, currentLook(), std::chrono::milliseconds(m_timeOnScreen));
            });
}

void FlashScheduler::begin()
{
    m_nextInterval = 1000;
    m_nextFlash.setInterval(1000);
}

void FlashScheduler::resume()
{
    m_nextFlash.start();
}

void FlashScheduler::stop()
{
    m_nextFlash.stop();
}

void FlashScheduler::flashNextMessage()
{
    if (m_paused || m_screenLocked)
        return;
    // Counted from this tick: a running timer starts its countdown again with the new interval.
    m_nextFlash.setInterval(m_nextInterval);

    const int row = FlashChoices::nextRow(
        int(m_messages.size()), m_settings.order() == Settings::Order::Random, m_position, m_orderRandom);
    // No row (every message unticked): nothing to show.
    m_text = row >= 0 ? m_messages[row] : QString();
    m_text = FlashChoices::maybeReversed(m_text, m_settings.reverseMode(), m_orderRandom);

    const FlashLook look = currentLook();
    const std::chrono::milliseconds duration(m_timeOnScreen);
    if (m_main && m_settings.mainDisplay()) {
        m_main->show();
        m_main->flash(m_text, look, duration);
    }
    if (Displays::instance().displayCount() == 2 && m_external) {
        m_external->show();
        m_external->flash(m_text, look, duration);
    }

    m_nextInterval = m_intervalRandom.between(m_settings.intervalMin(), m_settings.intervalMax());
}

FlashLook FlashScheduler::currentLook() const
{
    FlashLook look{m_settings.fontSize(), m_scale, m_settings.color(), QSize()};
    // Both displays lay the message out in the main overlay's size.
    if (m_main && m_main->isCreated())
        look.layoutSize = QSize(m_main->width(), m_main->height());
    return look;
}

void FlashScheduler::hideMainFlash()
{
    if (m_main && m_settings.mainDisplay())
        m_main->hide();
}

void FlashScheduler::hideExternalFlash()
{
    if (m_external)
        m_external->hide();
}

void FlashScheduler::setPaused(bool paused)
{
    m_paused = paused;
    emit pausedChanged(paused);
}

void FlashScheduler::setScreenLocked(bool locked)
{
    m_screenLocked = locked;
    if (locked) {
        hideMainFlash();
        hideExternalFlash();
    }
}

void FlashScheduler::intervalChanged()
{
    m_nextInterval = m_intervalRandom.between(m_settings.intervalMin(), m_settings.intervalMax());
}

void FlashScheduler::setDarkness(int darkness)
{
    const double opacity = darkness / 255.0;
    if (m_main)
        m_main->setOpacity(opacity);
    if (m_external)
        m_external->setOpacity(opacity);
}

void FlashScheduler::setMainDisplay(bool on)
{
    if (!on && m_main)
        m_main->hide();
}

void FlashScheduler::setTimeOnScreen(int period)
{
    m_timeOnScreen = period;
}

void FlashScheduler::holdFlashes(bool hold)
{
    setTimeOnScreen(hold ? FlashChoices::kLongFlashPeriod
                         : FlashChoices::timeOnScreenPeriod(m_settings.timeOnScreen()));
}

void FlashScheduler::pollPauseKeys()
{
    if (m_latched || !m_keys)
        return;
    const ModifierKeys::State keys = m_keys->keyState();
    if (keys.ctrl && keys.alt && keys.super && keys.shift) {
        m_latched = true;
        m_latch.start();
        setPaused(!m_paused);
    }
}

void FlashScheduler::keysChanged()
{
    if (!m_keys)
        return;
    const ModifierKeys::State keys = m_keys->keyState();
    const bool held = keys.ctrl || keys.alt || keys.super || keys.shift;
    if (held == m_keySample.isActive())
        return;
    if (held)
        m_keySample.start();
    else
        m_keySample.stop();
}
