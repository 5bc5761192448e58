// Where a player's ship starts a stage.
#pragma once

#include <cstdint>

namespace vx {

void placeShip(int32_t player);

}  // namespace vx
