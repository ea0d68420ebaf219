// The layout and drawing of one flash and a whole show/draw/flush/hide, offscreen.
#include "BenchSupport.h"
#include "flash/FlashLayout.h"
#include "flash/FlashOverlay.h"
#include "text/QtTextEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The timings of one case in milliseconds, read from the sorted runs.
struct Stats {
    double median, p90, max;
};

// Runs `work` once untimed, then `runs` times, each timed in nanoseconds and turned into ms. After
// sorting, the median is element size/2, p90 is size*9/10 and max is the last. With 50 runs these
// are ms[25], ms[45] and ms[49]. `runs` must be at least 1, or the indexing reads an empty vector.
Stats measure(int runs, const std::function<void()>& work)
{
    std::vector<double> ms;
    work(); // first run: fonts and caches
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back()};
}

// Repeats the sentence until it has at least 600 characters, then cuts it to exactly 600, so it
// may end mid-word.
QString longMessage()
{
    QString text;
    while (text.size() < 600)
        text += QStringLiteral("You feel strong and calm, every day a little more. ");
    return text.left(600);
}

// One message of a megabyte: only the lines that can be shown should cost anything.
QString megabyteMessage()
{
    QString text;
    // Reserving the full million characters up front spares the repeated reallocations while
    // appending.
    text.reserve(1 << 20);
    while (text.size() < (1 << 20))
        text += QStringLiteral("You feel strong and calm, every day a little more. ");
    return text.left(1 << 20);
}

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    BenchServices<> services;
    const int fontSize = 20;
    // The time a flash is given; the benchmark hides each one before it runs out.
    const std::chrono::milliseconds timeOnScreen(36);

    struct Case {
        const char* name;
        int width, height;
        QString text;
        const char* goal;
    };
    const QString shortText = QStringLiteral("You feel strong");
    const std::vector<Case> cases = {
        {"fit+draw, short", 1440, 875, shortText, ""},
        {"fit+draw, short", 1920, 1080, shortText, "< 1 ms"},
        {"fit+draw, short", 2560, 1415, shortText, ""},
        {"fit+draw, 600 chars (floor)", 1440, 875, longMessage(), ""},
        {"fit+draw, 600 chars (floor)", 1920, 1080, longMessage(), "< 10 ms"},
        {"fit+draw, 600 chars (floor)", 2560, 1415, longMessage(), ""},
        {"fit+draw, 1 MB", 1920, 1080, megabyteMessage(), ""},
    };

    std::printf("%-28s %-11s %9s %9s %9s  %s\n", "case", "window", "median ms", "p90 ms", "max ms", "goal");
    const TextEngine::Factory engines = QtTextEngine::factory();
    for (const Case& c : cases) {
        FlashOverlay window(engines);
        window.create(0, 0, c.width, c.height);
        OverlayCanvas* canvas = window.canvas();
        // The scale follows the width: 1440/170 = 8, 1920/170 = 11, 2560/170 = 15.
        const int scale = c.width / 170;
        // Fewer runs for longer texts: over 100 000 characters (the megabyte) gives 5, over 100
        // (the 600-character text) gives 50, and anything shorter gives 200.
        const int runs = c.text.size() > 100000 ? 5 : c.text.size() > 100 ? 50 : 200;
        // What a flash does between clearing the window and flushing it.
        const Stats s = measure(runs, [&] {
            canvas->clear(QRectF(0, 0, c.width, c.height));
            // A fresh engine is made inside each run, so the engine's creation is part of what is
            // timed.
            const std::unique_ptr<TextEngine> engine = engines();
            const FlashLayout layout =
                FlashLayout::fit(c.text, fontSize, scale, QSize(c.width, c.height), *engine);
            // The area that `draw` returns is handed to `touched`, as a flash does before
            // flushing.
            canvas->touched(layout.draw(canvas->image(), *engine, c.text, Qt::black));
        });
        std::printf("%-28s %4dx%-6d %9.3f %9.3f %9.3f  %s\n", c.name, c.width, c.height, s.median, s.p90,
                    s.max, c.goal);
    }
    // Copies of the two 1920x1080 cases: the short text and the 600-character one.
    for (const Case& c : {cases[1], cases[4]}) {
        FlashOverlay window(engines);
        window.create(0, 0, c.width, c.height);
        const FlashLook look{fontSize, c.width / 170, Qt::black, QSize(c.width, c.height)};
        window.show();
        const Stats s = measure(50, [&] {
            window.show();
            window.flash(c.text, look, timeOnScreen);
            window.hide();
        });
        // The label is chosen by text length, so the 600-character case is reported as long.
        std::printf("%-28s %4dx%-6d %9.3f %9.3f %9.3f  %s\n",
                    c.text.size() > 100 ? "show/draw/flush/hide, long" : "show/draw/flush/hide, short",
                    c.width, c.height, s.median, s.p90, s.max, "");
    }
    return 0;
}
