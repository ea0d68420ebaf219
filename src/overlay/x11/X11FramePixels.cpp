/*
 * Turns a premultiplied ARGB frame into the pixels sent to the server. scaled() multiplies every
 * channel by an opacity factor. blended() also composites the frame over an opaque capture of the
 * screen and leaves the pixels the text misses at zero. fillAround() then puts the capture into
 * those zero pixels. shapeOf() reduces the pixels to rectangles of whole cells. scale() and over()
 * hold the per-pixel arithmetic, and nothing is kept between calls.
 */
#ifdef GLIMMERLINE_HAVE_XCB
#include "overlay/x11/X11FramePixels.h"

#include <algorithm>

namespace {

// Each of the four bytes is multiplied by k and shifted right by 8, truncating: a byte of 200 with
// k 128 gives 100. Alpha is scaled with the colours, so a premultiplied pixel stays premultiplied,
// and k of 256 or more returns it untouched.
quint32 scale(quint32 p, int k)
{
    if (k >= 256)
        return p;
    return (((p >> 24) * k >> 8) << 24) | ((((p >> 16) & 0xFF) * k >> 8) << 16) |
           ((((p >> 8) & 0xFF) * k >> 8) << 8) | ((p & 0xFF) * k >> 8);
}

// Premultiplied `s` over the opaque `d`.
quint32 over(quint32 s, quint32 d)
{
    // The share of d that shows through: 255 for a fully transparent source, 0 for an opaque one.
    const quint32 inverse = 255 - qAlpha(s);
    auto channel = [&](int shift) {
        // The +127 rounds the weighted destination to nearest. With a source channel of 100 at
        // alpha 128 over 200: 100 + (200*127+127)/255 = 100 + 100 = 200.
        return ((s >> shift) & 0xFF) + (((d >> shift) & 0xFF) * inverse + 127) / 255;
    };
    // Each channel is clamped to 255, and the alpha byte of the result is zero for the caller to
    // set.
    return (qMin(255u, channel(16)) << 16) | (qMin(255u, channel(8)) << 8) | qMin(255u, channel(0));
}

} // namespace

void X11FramePixels::scaled(uchar* to, QSize size, const QImage& frame, QPoint offset, int k)
{
    const int stride = size.width() * 4;
    for (int y = 0; y < size.height(); ++y) {
        // The frame keeps its own scanline stride while `to` is packed at width*4 bytes; offset
        // plus size must lie inside the frame, since nothing here clamps it.
        const auto* from = reinterpret_cast<const quint32*>(frame.constScanLine(offset.y() + y)) + offset.x();
        auto* line = reinterpret_cast<quint32*>(to + y * stride);
        for (int x = 0; x < size.width(); ++x)
            line[x] = scale(from[x], k);
    }
}

void X11FramePixels::blended(uchar* to, QSize size, const QImage& frame, QPoint offset, int k,
                             const uchar* below)
{
    const int stride = size.width() * 4;
    for (int y = 0; y < size.height(); ++y) {
        const auto* from = reinterpret_cast<const quint32*>(frame.constScanLine(offset.y() + y)) + offset.x();
        const auto* under = reinterpret_cast<const quint32*>(below + y * stride);
        auto* line = reinterpret_cast<quint32*>(to + y * stride);
        for (int x = 0; x < size.width(); ++x) {
            const quint32 s = scale(from[x], k);
            // Fully transparent pixels stay 0 so that fillAround() and shapeOf() can tell them
            // apart; every other pixel becomes opaque because it already carries what lies below.
            line[x] = qAlpha(s) == 0 ? 0 : (over(s, under[x]) | 0xFF000000u);
        }
    }
}

void X11FramePixels::fillAround(uchar* to, QSize size, const uchar* below)
{
    const int stride = size.width() * 4;
    for (int y = 0; y < size.height(); ++y) {
        const auto* under = reinterpret_cast<const quint32*>(below + y * stride);
        auto* line = reinterpret_cast<quint32*>(to + y * stride);
        // Only pixels that are exactly 0 take the capture. Any other value, even an opaque black
        // one, has its alpha byte set and is kept.
        for (int x = 0; x < size.width(); ++x)
            if (!line[x])
                line[x] = under[x] | 0xFF000000u;
    }
}

// Works in bands of `cell` rows. Each band marks the columns of cells holding a pixel with nonzero
// alpha and turns runs of marked columns into rectangles. It then lengthens the previous band's
// rectangles or starts new ones.
std::vector<xcb_rectangle_t> X11FramePixels::shapeOf(const uchar* pixels, QSize size, int cell)
{
    // Wraps the caller's buffer without copying, so `pixels` must stay valid through the call.
    const QImage image(pixels, size.width(), size.height(), size.width() * 4,
                       QImage::Format_ARGB32_Premultiplied);
    std::vector<xcb_rectangle_t> rects, previous, current;
    // Rounded up so that a last, partial column counts: a width of 50 with cells of 16 gives 4
    // columns.
    const int columns = (image.width() + cell - 1) / cell;
    std::vector<char> touched(static_cast<size_t>(columns), 0);
    for (int top = 0; top < image.height(); top += cell) {
        const int bottom = std::min(image.height(), top + cell);
        std::fill(touched.begin(), touched.end(), 0);
        for (int y = top; y < bottom; ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (line[x] >> 24)
                    touched[size_t(x / cell)] = 1;
        }
        for (int c = 0; c < columns;) {
            while (c < columns && !touched[size_t(c)])
                ++c;
            if (c >= columns)
                break;
            const int start = c;
            while (c < columns && touched[size_t(c)])
                ++c;
            // A run reaching the partial last column is clipped to the width: with width 50, cell
            // 16 and columns 2 to 3, the rectangle spans x 32 to 50, width 18.
            const int right = std::min(image.width(), c * cell);
            current.push_back(xcb_rectangle_t{int16_t(start * cell), 0, uint16_t(right - start * cell), 0});
        }
        const int height = bottom - top;
        // Bands merge only when their runs match the last starting band's in number, x and width;
        // y and height of `current` are still 0 and play no part.
        if (!previous.empty() && current.size() == previous.size() &&
            std::equal(current.begin(), current.end(), previous.begin(),
                       [](const auto& a, const auto& b) { return a.x == b.x && a.width == b.width; })) {
            // Merging pushes nothing, so the rectangles of `previous` are still the last ones in
            // `rects`; each grows by this band's height.
            for (size_t i = rects.size() - previous.size(); i < rects.size(); ++i)
                rects[i].height = uint16_t(rects[i].height + height);
        } else {
            for (xcb_rectangle_t r : current) {
                r.y = int16_t(top);
                r.height = uint16_t(height);
                rects.push_back(r);
            }
            previous = current;
        }
        current.clear();
    }
    return rects;
}
#endif
