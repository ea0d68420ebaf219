#include "flash/FlashLayout.h"

#include "base/Numbers.h"
#include "overlay/OverlayCanvas.h"
#include "text/LineLayout.h"
#include "text/SharedTextStyle.h"

#include <algorithm>

namespace {
void prepare(LineLayout& layout, TextEngine& engine, const QString& text, const SharedTextStyle& style)
{
    const int N = int(text.size());
    layout.Create(engine);
    layout.SetTextPointerLocation(text, -1, -1, N);
    layout.SetRunStyle(style, -1, N);
    layout.setTransientFontMatching(true);
}

SharedTextStyle flashStyle(const QColor& color)
{
    SharedTextStyle style;
    style.Create();
    style.setBold(false);
    style.setTextColor(color);
    return style;
}
} // namespace

FlashLayout FlashLayout::fit(const QString& text, const QString& relativeSize, int scale, QSize window,
                             TextEngine& engine)
{
    const int W = window.width();
    const int H = window.height();
    const int N = int(text.size());
    int s = 30;
    SharedTextStyle style = flashStyle(Qt::black);
    LineLayout layout;
    prepare(layout, engine, text, style);

    QList<int> E, h, k;
    int n = 0;
    double D = 0;
    for (;;) {
        const int L = W - 20;
        style.setSize(double(s) * scale);
        const double r = Val(relativeSize) + 3;
        if (r < s) {
            s = int(std::max(r, -1e6)); // a wild negative entry must not overflow
            style.setSize(double(s) * scale);
        }

        // More lines change nothing once these cannot fit: a pass that will shrink stops at the first
        // line past 95 % of the height, the last pass (at the floor) once past the whole height,
        // where the cut keeps only the lines that fit. A long message costs what its shown lines do.
        const bool lastPass = s - 1 < 10;
        int p = 0;
        while (p < N) {
            const int q = layout.BreakLine(p, L, true);
            if (q == p)
                break;
            double before, after, ascent, descent;
            layout.MeasureText(p, q - p, before, after, ascent, descent);
            E.append(q);
            h.append(int(descent + ascent));
            k.append(int(L - after));
            D = descent;
            n = n + 1;
            p = q;
            if (lastPass ? H < h[0] * n : 0.95 * H < double(h[0]) * n)
                break;
        }

        // Nothing to lay out: no size can help, and there is no first line to fit.
        if (n == 0)
            break;
        if (0.95 * H < double(h[0]) * n) {
            s = s - 1;
            if (s < 10) {
                if (H < h[0] * n)
                    n = H / h[0];
                break;
            }
            E.clear();
            h.clear();
            k.clear();
            n = 0;
            continue;
        }
        break;
    }

    FlashLayout result;
    result.size = style.Size();
    double y = n > 0 ? (H + double(h[0]) * (n - 1)) / 2 : 0;
    int start = 0;
    for (int i = 0; i < n; ++i) {
        result.lines.append({start, E[i], double(14 + k[i] / 2), y + D - double(h[i]) / 2});
        y = y - h[i];
        start = E[i];
    }
    return result;
}

void FlashLayout::draw(OverlayCanvas& context, TextEngine& engine, const QString& text,
                       const QColor& color) const
{
    if (lines.isEmpty())
        return;
    SharedTextStyle style = flashStyle(color);
    style.setSize(size);
    LineLayout layout;
    prepare(layout, engine, text, style);
    layout.SetCGContext(context.Handle());
    for (const FlashLine& line : lines)
        layout.DrawText(line.start, line.end - line.start, line.x, line.baseline);
}
