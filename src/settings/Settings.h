#pragma once

#include <QColor>
#include <QString>

// The persisted settings; read once at start, written once at quit.
namespace Settings {

inline int Window1Top = 0;
inline int Window1Left = 0;
inline int PeriodBetweenFlashes = 0;
inline int Darkness = 0;
inline QString MyMode;
inline QString RGBcolor;
inline QString MyAutoMin;
inline QString ReverseMode;
inline int ThisFontSize = 0;
inline bool MainDisplayFlag = false;
inline QString TimeOnScreen;
inline int MyTime2Min = 0;
inline int MyTime2Max = 0;

inline const QString kFileName = QStringLiteral("glimmerline27.txt");

QString filePath();
void setDefaults();
// Back to the zero values of a fresh start (tests).
void reset();
void loadPrefs();
// Applies gSettingLines from index 1 on to the settings.
void applyDirectives();
// Writes the twelve lines; reads the control panel's position, font size field and Auto Minimize box.
void savePrefs();
// The twelve lines for a given position and font size text (the file's exact content).
QStringList prefsLines(int top, int left, const QString& fontSizeText);

// The text colour setting: red, green and blue separated by tabs. A missing part reads 0, one
// outside 0 to 255 the nearest end.
QColor colorFromSetting(const QString& setting);
QString colorSetting(const QColor& color);

// "True", "Random"... compared without regard to case.
bool isTrue(const QString& text);

} // namespace Settings
