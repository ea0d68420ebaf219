#include "flash/FlashPainter.h"

#include "app/App.h"
#include "base/Timer.h"
#include "flash/FlashLayout.h"
#include "flash/FlashOverlay.h"
#include "flash/FlashState.h"
#include "text/TextEngine.h"
#include "ui/ControlPanel.h"
#include "ui/Windows.h"

namespace {

// Lays the message out and draws it; both entries share everything but the hide timer.
void layOutAndDraw(OverlayCanvas& context, int width, int height)
{
    // Both windows are laid out in the main window's size.
    QSize size(width, height);
    if (FlashState::w && FlashState::w->isCreated())
        size = QSize(FlashState::w->Width(), FlashState::w->Height());
    const QString text = FlashState::TheText;
    const std::unique_ptr<TextEngine> engine = TextEngine::create();
    const FlashLayout layout =
        FlashLayout::fit(text, App::instance()->windows().controlPanel()->MaxFontSize->text(),
                         FlashState::Scale, size, *engine);
    layout.draw(context, *engine, text, FlashState::myColor);
}

} // namespace

namespace FlashPainter {

void Draw(OverlayCanvas& context, int width, int height)
{
    layOutAndDraw(context, width, height);
    App::instance()->windows().controlPanel()->FlashTime->setMode(Timer::Single);
}

void Draw1(OverlayCanvas& context, int width, int height)
{
    layOutAndDraw(context, width, height);
    App::instance()->windows().controlPanel()->FlashTime1->setMode(Timer::Single);
}

} // namespace FlashPainter
