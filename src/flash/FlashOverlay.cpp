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
    const std::unique_ptr<TextEngine> engine = m_textEngines();
    const QSize size = look.layoutSize.isValid() ? look.layoutSize : QSize(width(), height());
    const FlashLayout layout = FlashLayout::fit(text, look.fontSize, look.scale, size, *engine);
    // A layout fitted to the main display keeps its distance to this window's bottom edge.
    if (!layout.lines.isEmpty())
        canvas->touched(
            layout.draw(canvas->image(), *engine, text, look.color, QPointF(0, height() - size.height())));
    showFor(duration);
}
