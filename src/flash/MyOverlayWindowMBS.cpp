#include "flash/MyOverlayWindowMBS.h"

#include "flash/DrawCode.h"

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
    context->Flush();
}

void MyOverlayWindowMBS::drawwindow1()
{
    if (!isCreated())
        return;
    CGContextMBS* context = Context();
    context->ClearRect(CGMakeRectMBS(0, 0, Width(), Height()));
    DrawCode::Draw1(*context, Width(), Height());
    context->Flush();
}
