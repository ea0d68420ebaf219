#pragma once

class CGContextMBS;

// Lays out Module1.TheText to fit the main overlay window and draws it.
namespace DrawCode {
// Draws into `context`, laid out in the size of Module1.w; the last step starts Window1.FlashTime.
void Draw(CGContextMBS& context, int width, int height);
// The same for the external window; starts Window1.FlashTime1.
void Draw1(CGContextMBS& context, int width, int height);
} // namespace DrawCode
