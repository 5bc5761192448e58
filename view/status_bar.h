// The status bars above the views, their compasses, and the stage-1 radar.
#pragma once

#include <cstdint>

namespace vx {

extern int32_t enemiesAlive;  // falling invaders counted by the last bar drawn
extern int32_t barBlink;

void drawStatusBar(int32_t x, int32_t w, int32_t player);
void drawCompass(int32_t x, int32_t w, int32_t player);
void drawRadar();

void resetStatusBarState();

}  // namespace vx
