// The layout and drawing of one flash (FlashPainter.Draw) and a whole show/draw/flush/hide, offscreen.
#include "BenchSupport.h"
#include "app/App.h"
#include "desktop/Desktop.h"
#include "flash/FlashOverlay.h"
#include "flash/FlashPainter.h"
#include "flash/FlashState.h"
#include "messages/MessageStore.h"
#include "ui/ControlPanel.h"
#include "ui/Windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Stats {
    double median, p90, max;
};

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
    Desktop::install(std::make_unique<QuietDesktop>());
    App application;
    application.messages().load();
    ControlPanel* panel = application.windows().createControlPanel();
    panel->Event_Open();
    panel->FlashTimer->setMode(Timer::Off);
    panel->MaxFontSize->setText(QStringLiteral("20"));

    struct Case {
        const char* name;
        int width, height;
        QString text;
        const char* goal;
    };
    const QString shortText = QStringLiteral("You feel strong");
    const std::vector<Case> cases = {
        {"Draw, short", 1440, 875, shortText, ""},
        {"Draw, short", 1920, 1080, shortText, "< 1 ms"},
        {"Draw, short", 2560, 1415, shortText, ""},
        {"Draw, 600 chars (floor)", 1440, 875, longMessage(), ""},
        {"Draw, 600 chars (floor)", 1920, 1080, longMessage(), "< 10 ms"},
        {"Draw, 600 chars (floor)", 2560, 1415, longMessage(), ""},
        {"Draw, 1 MB", 1920, 1080, megabyteMessage(), ""},
    };

    std::printf("%-28s %-11s %9s %9s %9s  %s\n", "case", "window", "median ms", "p90 ms", "max ms", "goal");
    for (const Case& c : cases) {
        delete FlashState::w.data();
        FlashState::w = new FlashOverlay();
        FlashState::w->Create(0, 0, c.width, c.height);
        FlashState::Scale = c.width / 170;
        FlashState::TheText = c.text;
        OverlayCanvas* context = FlashState::w->Context();
        const int runs = c.text.size() > 100000 ? 5 : c.text.size() > 100 ? 50 : 200;
        const Stats s = measure(runs, [&] {
            context->ClearRect(QRectF(0, 0, c.width, c.height));
            FlashPainter::Draw(*context, c.width, c.height);
        });
        std::printf("%-28s %4dx%-6d %9.3f %9.3f %9.3f  %s\n", c.name, c.width, c.height, s.median, s.p90,
                    s.max, c.goal);
    }
    for (const Case& c : {cases[1], cases[4]}) {
        delete FlashState::w.data();
        FlashState::w = new FlashOverlay();
        FlashState::w->Create(0, 0, c.width, c.height);
        FlashState::Scale = c.width / 170;
        FlashState::TheText = c.text;
        FlashState::w->Show();
        const Stats s = measure(50, [&] {
            FlashState::w->Show();
            FlashState::w->drawwindow();
            FlashState::w->Hide();
        });
        std::printf("%-28s %4dx%-6d %9.3f %9.3f %9.3f  %s\n",
                    c.text.size() > 100 ? "show/draw/flush/hide, long" : "show/draw/flush/hide, short",
                    c.width, c.height, s.median, s.p90, s.max, "");
    }
    delete FlashState::w.data();
    return 0;
}
