// The moving things of a view: ships, shots, enemies, effects.
#pragma once

#include <cstdint>

namespace vx {

void drawActors(int32_t camX, int32_t camY, int32_t sx, int32_t sy, int32_t w, int32_t h);

}  // namespace vx
