#pragma once

#include "settings/SettingsFile.h"

#include <QColor>
#include <QString>
#include <QStringList>

// The settings, read once at start and written when they change and at quit. The texts are kept as the file
// has them ("Random", "True "...): the readers of each setting decide what a text means.
struct Settings {
    static inline const QString kFileName = QStringLiteral("glimmerline27.txt");
    static QString filePath();

    int panelTop = 0; // the control panel's client area, from the main display's top-left
    int panelLeft = 0;
    int periodBetweenFlashes = 0;           // kept in the file, read by nothing
    int darkness = 0;                       // 0 lighter to 255 darker
    QString order;                          // "Random" or anything else for list order
    QString color;                          // red, green and blue separated by tabs
    QString autoMinimize;                   // "True" minimizes the panel as it opens
    QString reverseMode;                    // "True": Random Reverse
    QString fontSize = QStringLiteral("0"); // the relative font size field's text, 0 to 20
    bool mainDisplay = false;               // flash on the main display too
    QString timeOnScreen;                   // "Normal", "Shorter" or "Shortest"
    int intervalMin = 0;                    // ms between flashes
    int intervalMax = 0;

    // A first run's settings.
    static Settings defaults();
    // The file's settings: the defaults when it cannot be read; otherwise every key it holds over the
    // zero values, keys it lacks staying zero.
    static Settings load(const QString& path);
    void apply(const QList<SettingLine>& lines);
    // The twelve lines of the file, in its order.
    QStringList fileLines() const;
    // False when the file could not be written, with the reason in `error`; it is then left as it was.
    bool save(const QString& path, QString* error = nullptr) const;

    bool operator==(const Settings&) const = default;
};

// The text colour setting: a missing part reads 0, one outside 0 to 255 the nearest end.
QColor colorFromSetting(const QString& setting);
QString colorSetting(const QColor& color);

// "True" compared without regard to case.
bool isTrue(const QString& text);
QString trueOrFalse(bool value);
