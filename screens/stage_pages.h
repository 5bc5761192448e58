// The pages between stages: the intro of the next one, the tally of the last.
#pragma once

#include <cstdint>

namespace vx {

void stageIntroFrame();
void stageClearedFrame();

// Kept between frames.
extern int32_t introTimer;     // 0..100
extern int32_t clearedStep;    // 0 enter, 1 reveal lines, 2 wait for Escape
extern int32_t clearedTimer;   // 0..50
extern int32_t clearedLines;   // 0..5

void resetStagePages();

}  // namespace vx
