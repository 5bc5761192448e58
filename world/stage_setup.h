// The world of the current stage: its size and counters, its terrain and
// its map objects. The stage build calls these steps in their order.
#pragma once

#include <cstdint>

namespace vx {

extern int32_t invaderQuota;
extern int32_t invadersReleased;

// Sets the stage's size and counters (the quota's random(5) is drawn here)
// and allocates its map; false when the map cannot be allocated.
bool allocateStageWorld();
void buildTerrain();
// Stage 3: the Vrillox, their colonies and links, and the tanks; stage 1
// from round 3: the floating mines.
void populateStage();
// A random empty cell at least 5 cells inside the map, for a tank or a mine.
// Every draw counts; a success on the 10,000th draw is discarded.
bool findEmptyCell(int32_t& x, int32_t& y);

void resetStageState();

}  // namespace vx
