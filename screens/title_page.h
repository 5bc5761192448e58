// The title page: legend, hiscore tables and the menu over an enemy wave.
#pragma once

#include <cstdint>

namespace vx {

void titlePageFrame();

// Kept between frames.
extern int32_t titleCycle;     // 0..1200: legend, fighters, teams

void resetTitlePage();

}  // namespace vx
