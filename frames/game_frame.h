// One frame of play: updates in their order, the views, the bars.
#pragma once

#include <cstdint>

namespace vx {

extern int32_t ItemSeedTimer;
extern int32_t SpawnTimer;
extern int32_t PauseBlink;

void GameFrame();
void resetGameFrameState();

}  // namespace vx
