#include "flash/FlashOverlay.h"

#include "flash/FlashLayout.h"
#include "overlay/OverlayCanvas.h"
#include "text/TextEngine.h"

void FlashOverlay::flash(const QString& text, const FlashLook& look, std::chrono::milliseconds duration)
{
    // A window whose creation failed is never drawn.
    if (!isCreated())
        return;
    OverlayCanvas* canvas = this->canvas();
    canvas->clear(QRectF(0, 0, width(), height()));
    const std::unique_ptr<TextEngine> engine = TextEngine::create();
    const QSize size = look.layoutSize.isValid() ? look.layoutSize : QSize(width(), height());
    const FlashLayout layout = FlashLayout::fit(text, look.fontSize, look.scale, size, *engine);
    layout.draw(*canvas, *engine, text, look.color);
    showFor(duration);
}
