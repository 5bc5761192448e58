// The world of one stage: a flat block of tile codes and the map object tables.
#pragma once

#include <cstdint>

namespace vx {

enum : uint8_t {
    TILE_EMPTY = 0,
    TILE_VRILLOX = 4,   // + phase 0..7
    TILE_GROWTH = 12,   // + stage 0..3
    TILE_GROUND = 16,   // + pattern 0..3
    TILE_SURFACE = 20,  // + pattern 0..3
    TILE_TANK = 24,     // + frame 0..7
    TILE_BLOCK = 49,
    TILE_TUNNEL = 56,   // only while the maze is built
    TILE_MINE = 57,     // + frame 0..9
};

enum : int32_t { LIVE_VRILLOX = 5, LIVE_TANK = 24, LIVE_MINE = 57 };

extern int32_t mapWidth;
extern int32_t mapHeight;
extern uint8_t* mapCells;  // mapWidth * mapHeight codes, row by row

struct MapObject {
    int32_t x;  // cell
    int32_t y;
    int32_t phase;  // Vrillox phase, or tank / mine frame
    int32_t live;   // 0 free
};
constexpr int kMapObjectCount = 64;
extern MapObject vrilloxTable[kMapObjectCount];
extern MapObject tankTable[kMapObjectCount];
extern MapObject mineTable[kMapObjectCount];
// Always the number of live vrilloxTable records.
extern int32_t vrilloxCount;

uint8_t cellAt(int32_t x, int32_t y);
void setCell(int32_t x, int32_t y, uint8_t code);
bool insideMap(int32_t x, int32_t y);
int32_t groundPattern(int32_t x, int32_t y);

// Releases the previous block first. False when the new block cannot be
// allocated; the map is then 0 x 0 with no block.
bool allocateTileMap(int32_t width, int32_t height);
void freeTileMap();

void placeVrillox(int32_t x, int32_t y);
void placeTank(MapObject& record, int32_t x, int32_t y);
void placeMine(MapObject& record, int32_t x, int32_t y);
// Writes 0 into the cell and frees every record of the table on that cell;
// returns how many it freed. Whoever destroys a Vrillox cell lowers
// vrilloxCount by that number, so the count stays equal to the live records
// when several records hold one cell.
int32_t freeCell(MapObject* table, int32_t x, int32_t y);
void clearTable(MapObject* table);

void resetWorldState();

// For tests only.
namespace test_seams {
// Makes the next allocations fail.
extern bool tileMapAllocationFails;
}  // namespace test_seams

}  // namespace vx
