#include "flash/FlashOverlay.h"

#include "app/App.h"
#include "flash/FlashPainter.h"
#include "ui/ControlPanel.h"
#include "ui/Windows.h"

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
    // The timer Draw started: the flush makes it exact.
    setHideTimer(App::instance()->windows().controlPanel()->FlashTime);
    context->Flush();
}

void FlashOverlay::drawwindow1()
{
    if (!isCreated())
        return;
    OverlayCanvas* context = Context();
    context->ClearRect(QRectF(0, 0, Width(), Height()));
    FlashPainter::Draw1(*context, Width(), Height());
    setHideTimer(App::instance()->windows().controlPanel()->FlashTime1);
    context->Flush();
}
