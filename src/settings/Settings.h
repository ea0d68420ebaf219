#pragma once

#include "base/TextFile.h"
#include "settings/SettingsFile.h"

#include <QColor>
#include <QString>
#include <QStringList>

// The settings, read once at start and written when they change and at quit. The texts are kept as the
// file has them ("Random", "True "...): the readers of each setting decide what a text means. A new
// Settings holds a first run's values.
struct Settings {
    static inline const QString kFileName = QStringLiteral("glimmerline27.txt");
    static QString filePath();
    // The most the file may hold: the program writes twelve short lines.
    static constexpr qint64 kMaxFileBytes = TextFile::kDefaultMaxBytes;

    // What the control panel's controls allow; a value read outside is taken to the nearest end.
    static constexpr int kDarknessMin = 0, kDarknessMax = 255;
    static constexpr int kFontSizeMin = 0, kFontSizeMax = 20;
    static constexpr int kIntervalMin = 2000, kIntervalMax = 30000; // ms

    int panelTop = 70; // the control panel's client area, from the main display's top-left
    int panelLeft = 10;
    int periodBetweenFlashes = 10000;                // kept in the file, read by nothing
    int darkness = 255;                              // 0 lighter to 255 darker
    QString order = QStringLiteral("Random");        // "Random" or anything else for list order
    QString color = QStringLiteral("0,0,0");         // red, green and blue separated by tabs
    QString autoMinimize = QStringLiteral("False");  // "True" minimizes the panel as it opens
    QString reverseMode = QStringLiteral("False");   // "True": Random Reverse
    QString fontSize = QStringLiteral("20");         // the relative font size field's text, 0 to 20
    bool mainDisplay = true;                         // flash on the main display too
    QString timeOnScreen = QStringLiteral("Normal"); // "Normal", "Shorter" or "Shortest"
    int intervalMin = 14000;                         // ms between flashes
    int intervalMax = 20000;

    // A first run's settings.
    static Settings defaults() { return Settings(); }
    // The file's settings: the defaults when it cannot be read; otherwise every key it holds over the
    // defaults. A number that cannot be read keeps its default, one outside its control's range is
    // taken to the nearest end. A file that is no regular file or above kMaxFileBytes is not read, and
    // `refused` (when given) says why.
    static Settings load(const QString& path, QString* refused = nullptr);
    void apply(const QList<SettingLine>& lines);
    // The twelve lines of the file, in its order.
    QStringList fileLines() const;
    // False when the file could not be written, with the reason in `error`; it is then left as it was.
    // A file that load refuses is never replaced.
    bool save(const QString& path, QString* error = nullptr) const;

    bool operator==(const Settings&) const = default;
};

// The text colour setting: a missing part reads 0, one outside 0 to 255 the nearest end.
QColor colorFromSetting(const QString& setting);
QString colorSetting(const QColor& color);

// "True" compared without regard to case.
bool isTrue(const QString& text);
QString trueOrFalse(bool value);
