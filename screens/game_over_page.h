// The game over page: statistics and the hiscore name entry.
#pragma once

#include <cstdint>

namespace vx {

void gameOverFrame();

// Kept between frames.
extern int32_t gameOverStep;   // 0..5

void resetGameOverPage();

}  // namespace vx
