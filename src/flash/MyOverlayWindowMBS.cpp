#include "flash/MyOverlayWindowMBS.h"

#include "flash/DrawCode.h"

void MyOverlayWindowMBS::WindowBoundsChanged()
{
    drawwindow();
}

void MyOverlayWindowMBS::drawwindow()
{
    CGContextMBS* context = Context();
    context->ClearRect(CGMakeRectMBS(0, 0, Width(), Height()));
    DrawCode::Draw(*context, Width(), Height());
    context->Flush();
}

void MyOverlayWindowMBS::drawwindow1()
{
    CGContextMBS* context = Context();
    context->ClearRect(CGMakeRectMBS(0, 0, Width(), Height()));
    DrawCode::Draw1(*context, Width(), Height());
    context->Flush();
}
