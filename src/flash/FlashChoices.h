#pragma once

#include <QString>
#include <array>

class Random;

// The decisions of the flash cycle, free of any window.
namespace FlashChoices {

// The Time On Screen choices, in menu order: the setting's text and how long a flash stays up, in ms.
struct TimeOnScreen {
    const char* setting;
    int period;
};
inline constexpr std::array<TimeOnScreen, 3> kTimeOnScreen{{
    {"Normal", 36},
    {"Shorter", 26},
    {"Shortest", 16},
}};
// How long a flash stays up while the pointer rests in the panel's top-right corner.
inline constexpr int kLongFlashPeriod = 1000;
// The period for a setting's text (any case); "Normal"'s for anything unknown.
int timeOnScreenPeriod(const QString& setting);

// Whether the order setting's text means random order (any case); anything else is list order.
bool isRandomOrder(const QString& mode);

// The row to flash next among `count` rows, or -1 when there are none. List order steps `position`
// on and wraps to 0; random order draws from `generator` and leaves `position` alone.
int nextRow(int count, bool random, int& position, Random& generator);

// With Random Reverse on, half of the messages (by a draw from `generator`) come out reversed.
QString maybeReversed(const QString& text, bool randomReverse, Random& generator);

// The text spelled backwards by user-perceived characters, so accents and emoji stay whole.
QString reversedText(const QString& text);

} // namespace FlashChoices
