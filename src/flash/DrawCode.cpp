#include "flash/DrawCode.h"

#include "app/Module1.h"
#include "flash/MyOverlayWindowMBS.h"
#include "flash/Window1.h"
#include "platform/framework/Numbers.h"
#include "platform/framework/Timer.h"
#include "platform/kit/ATSUStyleMBS.h"
#include "platform/kit/ATSUTextLayoutMBS.h"
#include "platform/kit/UnicodeStringMBS.h"

#include <QList>
#include <algorithm>

namespace {

// Lays the message out and draws it; both entries share everything but the hide timer.
void layOutAndDraw(CGContextMBS& context, int width, int height)
{
    // Both windows are laid out in the main window's size.
    int W = width;
    int H = height;
    if (Module1::w && Module1::w->isCreated()) {
        W = Module1::w->Width();
        H = Module1::w->Height();
    }
    int s = 30;
    const QString text = UnicodeStringMBS(Module1::TheText);
    const int N = int(text.size());

    ATSUStyleMBS style;
    style.Create();
    style.setBold(false);
    style.setTextColor(Module1::myColor);

    ATSUTextLayoutMBS layout;
    layout.Create();

    QList<int> E, h, k;
    int n = 0;
    double D = 0;
    const QString relativeSize = Window1::instance()->MaxFontSize->text();

    for (;;) {
        layout.SetTextPointerLocation(text, -1, -1, N);
        layout.SetRunStyle(style, -1, N);
        layout.SetCGContext(context.Handle());
        layout.setTransientFontMatching(true);
        const int L = W - 20;
        style.setSize(double(s) * Module1::Scale);
        const double r = Val(relativeSize) + 3;
        if (r < s) {
            s = int(std::max(r, -1e6)); // a wild negative entry must not overflow

            style.setSize(double(s) * Module1::Scale);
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

    if (n == 0)
        return;
    layout.SetCGContext(context.Handle());
    double y = (H + double(h[0]) * (n - 1)) / 2;
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const int x = 14 + k[i] / 2;
        const double baseline = y + D - double(h[i]) / 2;
        layout.DrawText(start, E[i] - start, x, baseline);
        y = y - h[i];
        start = E[i];
    }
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
