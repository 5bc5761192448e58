// The tile layer of a view and the frame around its window.
#pragma once

#include <cstdint>

namespace vx {

void drawMapView(int32_t camX, int32_t camY, int32_t sx, int32_t sy, int32_t w, int32_t h);
void drawViewFrame(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t split);

}  // namespace vx
