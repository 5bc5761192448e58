// Growth that spreads from the Vrillox, and the map's own animation.
#pragma once

#include <cstdint>
#include <vector>

namespace vx {

// Frame counters of the three animation steps; they run across stages.
extern int32_t vrilloxTimer;
extern int32_t tankTimer;
extern int32_t mineTimer;

// One pending spreadAround: the cell and how many of its four neighbours
// (left, right, up, down) have been grown so far.
struct SpreadFrame {
    int32_t x;
    int32_t y;
    int32_t next;
};
// A chain of ripe cells can be as long as the whole map, far deeper than the
// call stack allows, so the cascade keeps its own stack; it grows when a
// cascade needs more and keeps its size between cascades. Each cascade writes
// an entry before it reads it, so nothing in it outlives the cascade.
extern std::vector<SpreadFrame> spreadStack;

void growCell(int32_t x, int32_t y);
void spreadAround(int32_t x, int32_t y);
void animateMap();

void resetGrowthState();

}  // namespace vx
