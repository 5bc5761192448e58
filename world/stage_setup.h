// Builds the world of the current stage.
#pragma once

#include <cstdint>

namespace vx {

extern int32_t invaderQuota;
extern int32_t invadersReleased;
extern int32_t shotLifetime;

void setupStage();
void buildTerrain();
void buildMaze();
void drawTileLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t code);
void stampBrush(int32_t x, int32_t y, uint8_t code);

void resetStageState();

}  // namespace vx
