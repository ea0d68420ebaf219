#include "flash/DrawCode.h"

#include "flash/Window1.h"
#include "platform/Timer.h"

namespace DrawCode {

void Draw(CGContextMBS&, int, int)
{
    Window1::instance()->FlashTime->setMode(Timer::Single);
}

void Draw1(CGContextMBS&, int, int)
{
    Window1::instance()->FlashTime1->setMode(Timer::Single);
}

} // namespace DrawCode
