#pragma once

#include "settings/Settings.h"

#include <QString>
#include <array>

class Random;

// The decisions of the flash cycle, free of any window.
namespace FlashChoices {

// The Time On Screen choices, in menu order: the setting and how long a flash stays up, in ms.
struct TimeOnScreen {
    Settings::TimeOnScreen setting;
    const char* name;
    int period;
};
inline constexpr std::array<TimeOnScreen, 3> kTimeOnScreen{{
    {Settings::TimeOnScreen::Normal, "Normal", 36},
    {Settings::TimeOnScreen::Shorter, "Shorter", 26},
    {Settings::TimeOnScreen::Shortest, "Shortest", 16},
}};
// How long a flash stays up while the pointer rests in the panel's top-right corner.
inline constexpr int kLongFlashPeriod = 1000;
// How long a flash stays up for the setting, in ms.
int timeOnScreenPeriod(Settings::TimeOnScreen setting);

// The row to flash next among `count` rows, or -1 when there are none. List order steps `position`
// on and wraps to 0; random order draws from `generator` and leaves `position` alone.
int nextRow(int count, bool random, int& position, Random& generator);

// With Random Reverse on, half of the messages (by a draw from `generator`) come out reversed.
QString maybeReversed(const QString& text, bool randomReverse, Random& generator);

// The text spelled backwards by user-perceived characters, so accents and emoji stay whole.
QString reversedText(const QString& text);

} // namespace FlashChoices
