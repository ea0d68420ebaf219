#include "flash/MyOverlayWindowMBS.h"

#include "flash/DrawCode.h"
#include "flash/Window1.h"

void MyOverlayWindowMBS::WindowBoundsChanged()
{
    drawwindow();
}

void MyOverlayWindowMBS::drawwindow()
{
    // A window whose creation failed is never drawn.
    if (!isCreated())
        return;
    CGContextMBS* context = Context();
    context->ClearRect(CGMakeRectMBS(0, 0, Width(), Height()));
    DrawCode::Draw(*context, Width(), Height());
    setHideTimer(Window1::instance()->FlashTime); // the timer Draw started: the flush makes it exact
    context->Flush();
}

void MyOverlayWindowMBS::drawwindow1()
{
    if (!isCreated())
        return;
    CGContextMBS* context = Context();
    context->ClearRect(CGMakeRectMBS(0, 0, Width(), Height()));
    DrawCode::Draw1(*context, Width(), Height());
    setHideTimer(Window1::instance()->FlashTime1);
    context->Flush();
}
