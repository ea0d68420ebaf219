#pragma once

// The built program flashing a magenta message every two seconds, watched in the middle of the
// screen, and its panel's "Paused" label read from the screen.

#include "e2e/ProgramUnderTest.h"
#include "e2e/ScreenProbe.h"
#include "support/SettingsText.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <memory>

inline constexpr QRgb kMagenta = qRgb(255, 0, 255);

// Settings for a flash every two seconds, in a colour nothing else on the screen has.
inline void flashMagentaEveryTwoSeconds(ProgramUnderTest& program)
{
    program.write(QStringLiteral("glimmerline27.txt"),
                  settingsText({.color = "255\t0\t255", .intervalMin = "2000", .intervalMax = "2000"}));
}

// A probe of the middle of the screen, where the text is laid out, already running.
inline std::unique_ptr<ScreenProbe> startMagentaProbe()
{
    const QRect middle = QGuiApplication::primaryScreen()->availableGeometry();
    auto probe = std::make_unique<ScreenProbe>(
        QRect(middle.center().x() - 400, middle.center().y() - 60, 800, 120), kMagenta);
    probe->startAndWait();
    return probe;
}

inline int flashesSeen(ScreenProbe& probe)
{
    return int(ScreenProbe::visibleSpans(probe.samples(), 50).size());
}

// True once more than `seen` flashes have shown, within `timeoutMs`.
inline bool waitForFlash(ScreenProbe& probe, int seen, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (flashesSeen(probe) > seen)
            return true;
        QTest::qWait(50);
    }
    return false;
}

// Red pixels where the panel shows "Paused".
inline int pausedPixels(const QString& panel)
{
    const QPoint client = windowPosition(panel);
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, client.x() + 240, client.y() + 20, 100, 60).toImage();
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 80 && c.blue() < 80;
        }
    return red;
}
