#pragma once

#include <QByteArray>
#include <utility>

// The settings file's values as its text has them, each a first run's unless a test names another:
// settingsText({.darkness = "200"}). A value may be one the program never writes ("true", "big").
// Written out here rather than taken from the program, so that a test of what the program writes
// compares it with the file itself.
struct SettingsTextValues {
    QByteArray position = "70,10"; // the control panel's top, then its left
    QByteArray periodBetweenFlashes = "10000";
    QByteArray darkness = "255";
    QByteArray order = "Random";
    QByteArray color = "0,0,0";
    QByteArray fontSize = "20";
    QByteArray intervalMin = "14000";
    QByteArray intervalMax = "20000";
    QByteArray autoMinimize = "False";
    QByteArray reverseMode = "False";
    QByteArray mainDisplay = "True";
    QByteArray timeOnScreen = "Normal";
};

// The twelve lines of the settings file, in the order the program writes them, each ended by a LF.
inline QByteArray settingsText(const SettingsTextValues& values = {})
{
    const std::pair<const char*, const QByteArray&> lines[] = {
        {"Window1Position", values.position},
        {"PeriodBetweenFlashes", values.periodBetweenFlashes},
        {"Darkness", values.darkness},
        {"MyMode", values.order},
        {"RGBcolor", values.color},
        {"ThisFontSize", values.fontSize},
        {"MyTime2Min", values.intervalMin},
        {"MyTime2Max", values.intervalMax},
        {"MyAutoMin", values.autoMinimize},
        {"ReverseMode", values.reverseMode},
        {"MainDisplayFlag", values.mainDisplay},
        {"TimeOnScreen", values.timeOnScreen},
    };
    QByteArray text;
    for (const auto& [key, value] : lines)
        text += '#' + QByteArray(key) + ' ' + value + '\n';
    return text;
}
