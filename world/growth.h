// Growth that spreads from the Vrillox, and the map's own animation.
#pragma once

#include <cstdint>

namespace vx {

// Frame counters of the three animation steps; they run across stages.
extern int32_t vrilloxTimer;
extern int32_t tankTimer;
extern int32_t mineTimer;

void growCell(int32_t x, int32_t y);
void spreadAround(int32_t x, int32_t y);
void animateMap();

void resetGrowthState();

}  // namespace vx
