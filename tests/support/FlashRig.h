#pragma once

#include "flash/FlashOverlay.h"
#include "flash/FlashScheduler.h"
#include "settings/Settings.h"
#include "support/ProgramFixture.h"
#include "support/TestEnv.h"
#include "text/QtTextEngine.h"
#include "text/TextEngine.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <memory>
#include <optional>

// What the layout asked of its engine during one flash.
struct EngineLog {
    struct Break {
        double size;
        int start;
        double width;
        int next;
    };
    struct Drawn {
        const QImage* image;
        double size;
        int offset, length;
        double x, y; // the baseline's origin, points, y down
    };
    QList<Break> breaks;
    QList<TextMetrics> measures;
    QList<Drawn> draws;
    // The real engine: the font families of the glyphs drawn, and how many had no glyph in their font.
    QSet<QString> drawnFamilies;
    int missingGlyphs = 0;
    // Font size of each layout pass (a pass starts breaking at 0).
    QList<double> passes() const
    {
        QList<double> sizes;
        for (const Break& b : breaks)
            if (b.start == 0)
                sizes << b.size;
        return sizes;
    }
};

// Exact metrics: every UTF-16 unit advances half the size; a line is as tall as the size
// (ascent 3/4, descent 1/4), or 7/4 of it when it holds a character beyond Latin-1 (a fallback
// face); lines break after spaces, inside a word only when the word alone is too wide.
class StandInEngine : public TextEngine {
public:
    explicit StandInEngine(EngineLog* log) : m_log(log) {}

    int breakLine(const QString& text, const TextStyle& style, int start, double width) override;
    TextMetrics measure(const QString& text, const TextStyle& style, int offset, int length) override;
    QRectF draw(QImage& image, const QString&, const TextStyle& style, int offset, int length,
                QPointF origin) override;

private:
    EngineLog* m_log;
};

// The real engine, with every answer written down.
class RecordingEngine : public QtTextEngine {
public:
    explicit RecordingEngine(EngineLog* log) : m_log(log) {}
    int breakLine(const QString& text, const TextStyle& style, int start, double width) override;
    TextMetrics measure(const QString& text, const TextStyle& style, int offset, int length) override;
    QRectF draw(QImage& image, const QString& text, const TextStyle& style, int offset, int length,
                QPointF origin) override;

private:
    EngineLog* m_log;
};

// Messages flashed into overlays of a case's own size, with what the layout asked of its engine
// written down: the fixture of the layout's tests and the overlay's. setUp() before each case,
// tearDown() after.
class FlashRig {
protected:
    void setUp();
    void tearDown();
    // The engines of the overlays made from now on, the case's and the program's.
    void useStandIn()
    {
        useEngines([this] { return std::make_unique<StandInEngine>(&m_log); });
    }
    void useReal()
    {
        useEngines([this] { return std::make_unique<RecordingEngine>(&m_log); });
    }
    void useEngines(TextEngine::Factory engines)
    {
        m_engines = engines;
        m_program.textEngines = std::move(engines);
    }
    FlashOverlay* makeMain(int width, int height);
    // A second display right of the main one, and its overlay.
    FlashOverlay* makeExternal();
    // One tick of the flash cycle with `text` as the only message.
    void flash(const QString& text, int fontSize, int scale);
    // Ink bounds of the main window's image, in points, y down.
    QRect ink() const;
    TestHome m_home;
    ProgramFixture m_program; // for the overlays that start-up makes
    ScriptedServices* m_desktop = nullptr;
    EngineLog m_log;
    TextEngine::Factory m_engines = QtTextEngine::factory();
    // A flash cycle of its own over overlays of the test's size.
    Settings m_settings;
    std::unique_ptr<FlashScheduler> m_scheduler;
    QPointer<FlashOverlay> m_main;
    QPointer<FlashOverlay> m_external;
};
