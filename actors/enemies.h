// Enemy behaviour: spawning, homing, landing, bursting, founding Vrillox.
#pragma once

#include <cstdint>

namespace vx {

// Counts 0..5 for the whole table; the invaders animate on 4.
extern int32_t enemyTick;

void spawnEnemies(int32_t kind, int32_t n, int32_t player);
void updateEnemies();

void resetEnemiesState();

}  // namespace vx
