/*
 * Holds the stage's cells in one row-by-row block, with separate record tables for the objects
 * standing on them. The place functions and freeCell change cell and record together, so that the
 * two agree. Cell access depends on mapWidth and mapCells, which allocateTileMap and freeTileMap
 * change as a pair.
 */
#include "world/tile_map.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/random.h"

namespace vx {

int32_t mapWidth = 0;
int32_t mapHeight = 0;
uint8_t* mapCells = nullptr;

MapObject vrilloxTable[kMapObjectCount];
MapObject tankTable[kMapObjectCount];
MapObject mineTable[kMapObjectCount];
int32_t vrilloxCount = 0;

namespace test_seams {
bool tileMapAllocationFails = false;
}

// No bounds check: on a map 128 wide, (3, 2) is index 259, and x = 128 would read the first cell
// of the next row.
uint8_t cellAt(int32_t x, int32_t y) { return mapCells[y * mapWidth + x]; }

void setCell(int32_t x, int32_t y, uint8_t code) { mapCells[y * mapWidth + x] = code; }

bool insideMap(int32_t x, int32_t y) { return x >= 0 && x < mapWidth && y >= 0 && y < mapHeight; }

// At height 128, row 108 is surface and the rows below are ground; (5, 108) gives 103 % 4 = 3,
// hence code 23.
int32_t groundPattern(int32_t x, int32_t y) {
    const int32_t diagonal = std::abs(x - y) % 4;
    if (y > mapHeight - 20) return TILE_GROUND + diagonal;
    if (y == mapHeight - 20) return TILE_SURFACE + diagonal;
    return TILE_EMPTY;
}

bool allocateTileMap(int32_t width, int32_t height) {
    freeTileMap();
    if (!test_seams::tileMapAllocationFails) {
        // The new cells are uninitialised, so terrain must be written before anything reads them.
        mapCells = new (std::nothrow) uint8_t[static_cast<size_t>(width) * static_cast<size_t>(height)];
    }
    if (mapCells == nullptr) return false;
    mapWidth = width;
    mapHeight = height;
    return true;
}

void freeTileMap() {
    delete[] mapCells;
    mapCells = nullptr;
    mapWidth = 0;
    mapHeight = 0;
}

void placeVrillox(int32_t x, int32_t y) {
    // The first free record is taken; with a full table the cell and the count stay unchanged.
    for (MapObject& record : vrilloxTable) {
        if (record.live != 0) continue;
        record.x = x;
        record.y = y;
        record.phase = random(4);
        record.live = LIVE_VRILLOX;
        setCell(x, y, TILE_VRILLOX + 1);
        ++vrilloxCount;
        return;
    }
}

void placeTank(MapObject& record, int32_t x, int32_t y) {
    record.x = x;
    record.y = y;
    record.phase = random(2);
    record.live = LIVE_TANK;
    setCell(x, y, TILE_TANK);
}

void placeMine(MapObject& record, int32_t x, int32_t y) {
    record.x = x;
    record.y = y;
    record.phase = random(9);
    record.live = LIVE_MINE;
    setCell(x, y, TILE_MINE);
}

int32_t freeCell(MapObject* table, int32_t x, int32_t y) {
    setCell(x, y, TILE_EMPTY);
    int32_t freed = 0;
    // Several records may hold the same cell: free them all.
    for (int i = 0; i < kMapObjectCount; ++i) {
        if (table[i].live != 0 && table[i].x == x && table[i].y == y) {
            table[i].live = 0;
            ++freed;
        }
    }
    return freed;
}

// Cells and vrilloxCount are left alone, so a caller clearing vrilloxTable must also reset the
// count.
void clearTable(MapObject* table) {
    for (int i = 0; i < kMapObjectCount; ++i) table[i].live = 0;
}

void resetWorldState() {
    freeTileMap();
    std::memset(vrilloxTable, 0, sizeof vrilloxTable);
    std::memset(tankTable, 0, sizeof tankTable);
    std::memset(mineTable, 0, sizeof mineTable);
    vrilloxCount = 0;
    test_seams::tileMapAllocationFails = false;
}

}  // namespace vx
