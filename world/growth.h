// Growth that spreads from the Vrillox, and the map's own animation.
#pragma once

#include <cstdint>

namespace vx {

void growCell(int32_t x, int32_t y);
void spreadAround(int32_t x, int32_t y);
void animateMap();

void resetGrowthState();

}  // namespace vx
