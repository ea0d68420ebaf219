#include "flash/FlashOverlay.h"

#include "flash/FlashPainter.h"
#include "ui/ControlPanel.h"

void FlashOverlay::WindowBoundsChanged()
{
    drawwindow();
}

void FlashOverlay::drawwindow()
{
    // A window whose creation failed is never drawn.
    if (!isCreated())
        return;
    OverlayCanvas* context = Context();
    context->ClearRect(QRectF(0, 0, Width(), Height()));
    FlashPainter::Draw(*context, Width(), Height());
    setHideTimer(ControlPanel::instance()->FlashTime); // the timer Draw started: the flush makes it exact
    context->Flush();
}

void FlashOverlay::drawwindow1()
{
    if (!isCreated())
        return;
    OverlayCanvas* context = Context();
    context->ClearRect(QRectF(0, 0, Width(), Height()));
    FlashPainter::Draw1(*context, Width(), Height());
    setHideTimer(ControlPanel::instance()->FlashTime1);
    context->Flush();
}
