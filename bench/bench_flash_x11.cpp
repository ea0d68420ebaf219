// How long a flash is really visible, read back from the X server, for each Time On Screen; and the
// time of one show/draw/flush on a real window. Run under Xvfb, with and without a compositor.
#include "BenchSupport.h"
#include "app/App.h"
#include "e2e/ScreenProbe.h"
#include "flash/FlashOverlay.h"
#include "flash/FlashScheduler.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class Backdrop : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(QRect(QPoint(0, 0), size()), QColor(0xD0, 0xD8, 0xE0));
    }
};

// Runs the event loop for a while, so that timers fire as in the program.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    BenchServices<> services;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    // The program's start-up: the overlays are made and shown once, empty (its warm-up), the main one
    // hidden again; the benchmark then flashes by itself.
    App application;
    application.quit = [] {};
    application.start();
    FlashScheduler& scheduler = application.scheduler();
    scheduler.stop();
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    application.settings().setMainDisplay(true); // the main display flashes, as the tick does
    FlashOverlay* overlay = scheduler.mainOverlay();
    overlay->setOpacity(1.0);
    const QString text = QStringLiteral("You feel strong");
    const FlashLook look{20, scheduler.scale(), QColor(255, 0, 0),
                         QSize(overlay->width(), overlay->height())};

    Backdrop backdrop;
    backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    backdrop.show();
    wait(500);

    const char* mode = overlay->composited() ? "compositor" : "no compositor (shape mask)";
    std::printf("Visible time of a flash, read back from the screen; %s\n", mode);
    std::printf("%-8s %7s %11s %11s %9s %7s %7s\n", "target", "flashes", "median ms", "|err| ms", "min..max",
                "missed", "black");
    const QRect probeArea(available.center().x() - 150, available.center().y() - 20, 300, 40);
    constexpr int flashes = 30;
    for (int period : {16, 26, 36}) {
        scheduler.setTimeOnScreen(period);
        ScreenProbe probe(probeArea, qRgb(255, 0, 0));
        probe.startAndWait();
        for (int i = 0; i < flashes; ++i) {
            overlay->show();
            overlay->flash(text, look, std::chrono::milliseconds(scheduler.timeOnScreen()));
            wait(120 + (i % 7) * 11); // off the beat of anything periodic
        }
        probe.stop();
        const auto samples = probe.samples();
        std::vector<double> visible;
        int black = 0;
        for (const auto& s : samples)
            black = std::max(black, s.black);
        for (const auto& [start, end] : ScreenProbe::visibleSpans(samples))
            visible.push_back((end - start) / 1e6);
        const double m = median(visible);
        const double lo = visible.empty() ? 0 : *std::min_element(visible.begin(), visible.end());
        const double hi = visible.empty() ? 0 : *std::max_element(visible.begin(), visible.end());
        std::printf("%5d ms %7zu %11.2f %11.2f %4.1f..%-4.1f %7d %7d\n", period, visible.size(), m,
                    std::abs(m - period), lo, hi, flashes - int(visible.size()), black);
    }

    std::vector<double> tick;
    scheduler.setTimeOnScreen(16);
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer t;
        t.start();
        overlay->show();
        overlay->flash(text, look, std::chrono::milliseconds(scheduler.timeOnScreen()));
        tick.push_back(t.nsecsElapsed() / 1e6);
        wait(60);
    }
    std::printf("show/draw/flush of \"You feel strong\" on %dx%d: median %.2f ms\n", available.width(),
                available.height(), median(tick));
    return 0;
}
