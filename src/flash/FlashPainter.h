#pragma once

class OverlayCanvas;

// Lays out FlashState.TheText to fit the main overlay window and draws it.
namespace FlashPainter {
// Draws into `context`, laid out in the size of FlashState.w; the last step starts ControlPanel.FlashTime.
void Draw(OverlayCanvas& context, int width, int height);
// The same for the external window; starts ControlPanel.FlashTime1.
void Draw1(OverlayCanvas& context, int width, int height);
} // namespace FlashPainter
