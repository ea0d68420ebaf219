#pragma once

#include "overlay/OverlayWindow.h"
#include "text/TextEngine.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <chrono>

// How a message is drawn: the relative font size, the screen's scale, the colour, and
// the size the layout fits (the main display's overlay, for both displays).
struct FlashLook {
    int fontSize = 0;
    int scale = 0;
    QColor color;
    QSize layoutSize;
};

// An overlay that flashes one message at a time.
class FlashOverlay : public OverlayWindow {
    Q_OBJECT
public:
    // Each message is laid out by a new engine from `textEngines`.
    explicit FlashOverlay(TextEngine::Factory textEngines, NativeOverlay::Presenter* presenter = nullptr)
        : OverlayWindow(presenter), m_textEngines(std::move(textEngines))
    {
    }

    // Replaces the content by `text` and puts it up for `duration` from the moment it reached the
    // screen; flashEnded() follows its end.
    void flash(const QString& text, const FlashLook& look, std::chrono::milliseconds duration);

signals:
    // The frame changed (another display size): the message must be drawn again.
    void needsRedraw();

protected:
    void frameChanged() override { emit needsRedraw(); }

private:
    TextEngine::Factory m_textEngines;
};
