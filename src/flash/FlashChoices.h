#pragma once

#include "ui/MenuCommand.h"

#include <QString>
#include <array>

class Random;

// The decisions of the flash cycle, free of any window.
namespace FlashChoices {

// The Time On Screen choices: the setting's text, the menu item and the hide timer's period in ms.
struct TimeOnScreen {
    const char* setting;
    MenuCommand command;
    int period;
};
inline constexpr std::array<TimeOnScreen, 3> kTimeOnScreen{{
    {"Normal", MenuCommand::TimeOnScreenNormal, 36},
    {"Shorter", MenuCommand::TimeOnScreenShorter, 26},
    {"Shortest", MenuCommand::TimeOnScreenShortest, 16},
}};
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
