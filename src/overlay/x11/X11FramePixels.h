#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <vector>
#include <xcb/xcb.h>

// The work on a frame's pixels before they go to the server: its opacity, its blending over what it covers
// where no compositor blends it, and the cells its text touches. Each image here is premultiplied ARGB (the
// one below opaque RGB), `size.width() * 4` bytes a line.
namespace X11FramePixels {

// The part of `frame` from `offset` on that `to` holds, each channel scaled by `k` / 256.
void scaled(uchar* to, QSize size, const QImage& frame, QPoint offset, int k);
// Like scaled(), blended over `below`: opaque where the text is, transparent elsewhere.
void blended(uchar* to, QSize size, const QImage& frame, QPoint offset, int k, const uchar* below);
// The transparent pixels of `to` made those of `below`.
void fillAround(uchar* to, QSize size, const uchar* below);
// The cells of `cell` pixels that the text touches, as rectangles; a band of cells equal to the one above
// extends its rectangles. The server's work at each map and unmap grows with the number of rectangles:
// a shape traced pixel by pixel costs it tens of milliseconds, and the flash that much.
std::vector<xcb_rectangle_t> shapeOf(const uchar* pixels, QSize size, int cell);

} // namespace X11FramePixels
