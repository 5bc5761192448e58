// The maze of stage 2: a random walk over a coarse grid, hollowed out of a
// block of walls.
#pragma once

#include <cstdint>

#include "core/game_status.h"

namespace vx {

// One maze cell stands for 8 x 8 map cells.
struct MazeCell {
    int32_t column;
    int32_t row;
};
constexpr int kMazeGridSize = 65;
constexpr int kMazePathSize = 10000;
extern int32_t mazeColumns;
extern int32_t mazeRows;
extern uint8_t mazeGrid[kMazeGridSize][kMazeGridSize];  // [column][row], 1 visited
extern MazeCell mazePath[kMazePathSize];
extern int32_t mazeHead;  // index of the last entry of mazePath
extern int32_t mazeWalks;  // walks the last maze needed until one reached its end
// The ships' start cells: player p starts in map column kMazeStartColumn[p],
// row mazeStartRow[p].
constexpr int32_t kMazeStartColumn[kMaxPlayers] = {2, 3};
extern int32_t mazeStartRow[kMaxPlayers];

void buildMaze();
void drawTileLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t code);
void stampBrush(int32_t x, int32_t y, uint8_t code);

void resetMazeState();

}  // namespace vx
