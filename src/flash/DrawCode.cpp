#include "flash/DrawCode.h"

#include "app/Module1.h"
#include "flash/FlashLayout.h"
#include "flash/MyOverlayWindowMBS.h"
#include "flash/Window1.h"
#include "platform/framework/Timer.h"
#include "platform/kit/UnicodeStringMBS.h"
#include "platform/text/TextEngine.h"

namespace {

// Lays the message out and draws it; both entries share everything but the hide timer.
void layOutAndDraw(CGContextMBS& context, int width, int height)
{
    // Both windows are laid out in the main window's size.
    QSize size(width, height);
    if (Module1::w && Module1::w->isCreated())
        size = QSize(Module1::w->Width(), Module1::w->Height());
    const QString text = UnicodeStringMBS(Module1::TheText);
    const std::unique_ptr<TextEngine> engine = TextEngine::create();
    const FlashLayout layout =
        FlashLayout::fit(text, Window1::instance()->MaxFontSize->text(), Module1::Scale, size, *engine);
    layout.draw(context, *engine, text, Module1::myColor);
}

} // namespace

namespace DrawCode {

void Draw(CGContextMBS& context, int width, int height)
{
    layOutAndDraw(context, width, height);
    Window1::instance()->FlashTime->setMode(Timer::Single);
}

void Draw1(CGContextMBS& context, int width, int height)
{
    layOutAndDraw(context, width, height);
    Window1::instance()->FlashTime1->setMode(Timer::Single);
}

} // namespace DrawCode
