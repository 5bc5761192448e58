// Shots in flight and the hit test every enemy runs against shots and ships.
#pragma once

#include <cstdint>

namespace vx {

enum : int32_t {
    PROBE_NONE = 0,
    PROBE_CARRIER = 33,
    PROBE_SHOT = 43,
    PROBE_SHIP1 = 44,
    PROBE_SHIP2 = 45,
    PROBE_SHIP = 46,
};

void updateShots();
int32_t probeEnemy(int32_t ex, int32_t ey, int32_t i);
void freeAllShots();

}  // namespace vx
