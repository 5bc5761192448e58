// Builds the world of the current stage.
#pragma once

#include <cstdint>

namespace vx {

extern int32_t invaderQuota;
extern int32_t invadersReleased;
extern int32_t shotLifetime;

void setupStage();
void buildTerrain();
// A random empty cell at least 5 cells inside the map, for a tank or a mine.
// Every draw counts; a success on the 10,000th draw is discarded.
bool findEmptyCell(int32_t& x, int32_t& y);

void resetStageState();

}  // namespace vx
