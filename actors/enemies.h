// Enemy behaviour: spawning, homing, landing, bursting, founding Vrillox.
#pragma once

#include <cstdint>

namespace vx {

void spawnEnemies(int32_t kind, int32_t n, int32_t player);
void updateEnemies();

}  // namespace vx
