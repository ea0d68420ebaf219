#pragma once

#include "base/Random.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <memory>

class FlashOverlay;

// The shared run-time state of the flash cycle; zero values until start-up sets them.
namespace FlashState {

inline int SuggestionNumber = 0;
inline int UserScreenWidth = 0;
inline int UserScreenHeight = 0;
inline std::unique_ptr<Random> R;
inline std::unique_ptr<Random> RTimeBetweenFlashes;
inline int Scale = 0;
inline QPointer<FlashOverlay> w;
inline QPointer<FlashOverlay> w1;
inline int TimerPeriod = 0;
inline bool Pause = false;
inline bool Latch = false;
inline QString TheText;
inline QColor myColor{0, 0, 0};
inline int Y = 0;
inline double Z = 0.0;
inline QColor C{0, 0, 0};
inline int X = 0;

// Back to the zero values (tests); deletes the overlay windows.
void reset();

} // namespace FlashState
