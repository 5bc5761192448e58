// Where a player's ship starts a stage.
#pragma once

#include <cstdint>

namespace vx {

// Stages 1 and 3 only move the ship to its start; in stage 2 it keeps its
// position, so a continue resumes where the ship went down.
void placeShip(int32_t player);
// Both ships on the start cells the maze chose for them.
void placeShipsInMaze();

}  // namespace vx
