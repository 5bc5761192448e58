/*
 * Sizes the world of a stage and fills it according to Stage and Round. allocateStageWorld fixes
 * the dimensions and counters, buildTerrain writes every cell of the new block, and populateStage
 * puts objects on top. The order matters: the search for empty cells reads what the terrain step
 * wrote, and that step would overwrite objects placed earlier. vrilloxCount carries the number of
 * colonies from the first step to the last.
 */
#include "world/stage_setup.h"

#include <algorithm>
#include <cstring>

#include "core/game_status.h"
#include "core/random.h"
#include "world/growth.h"
#include "world/maze.h"
#include "world/tile_map.h"

namespace vx {

int32_t invaderQuota = 0;
int32_t invadersReleased = 0;

namespace {

constexpr int32_t kSearchDraws = 10000;

// Stage 2 sizes must stay multiples of 8 and at most 512, or the maze no longer fits its coarse
// grid. Stage 1, round 3 with two players gives 128 * 2 = 256 by 128.
void worldSize(int32_t stage, int32_t round, int32_t players, int32_t& width, int32_t& height) {
    switch (stage) {
        case 1:
            width = (round <= 2 ? 64 : 128) * players;
            height = round <= 4 ? 128 : 256;
            break;
        case 2:
            width = round == 1 ? 128 : round <= 3 ? 256 : 512;
            height = round == 1 ? 128 : 256;
            break;
        default:
            width = round <= 2 ? 256 : 512;
            height = width;
            break;
    }
}

// The final battle: Vrillox, their pre-grown colonies, the lines that join
// them, and energy tanks in the free space.
void populateColonies() {
    for (int32_t i = 0; i < vrilloxCount; ++i) {
        MapObject& v = vrilloxTable[i];
        v.x = random(mapWidth - 20) + 10;
        v.y = random(mapHeight - 20) + 10;
        v.phase = random(4);
        v.live = LIVE_VRILLOX;
        setCell(v.x, v.y, TILE_VRILLOX + 1);
    }

    // The draw covers the whole table and skips free records, so with 7 Vrillox the 3500 draws are
    // spread over 64 records and many do nothing.
    for (int32_t k = 0; k < vrilloxCount * 500; ++k) {
        const MapObject& v = vrilloxTable[random(63)];
        if (v.live != 0) spreadAround(v.x, v.y);
    }

    // Links, drawn for one ordered pair in eleven; a Vrillox may link to itself.
    for (const MapObject& a : vrilloxTable) {
        for (const MapObject& b : vrilloxTable) {
            if (a.live == 0 || b.live == 0) continue;
            if (random(10) <= 9) continue;
            const bool growth = random(10) > 1;
            for (int line = 0; line < 4; ++line) {
                // Shifting each end by up to one cell makes the four lines a ragged strand. The
                // 10-cell margin around every Vrillox keeps the ends inside the map, which matters
                // because drawTileLine does not clip here.
                const int32_t x0 = a.x + random(2) - 1;
                const int32_t y0 = a.y + random(2) - 1;
                const int32_t x1 = b.x + random(2) - 1;
                const int32_t y1 = b.y + random(2) - 1;
                const uint8_t code = growth ? static_cast<uint8_t>(random(3) + TILE_GROWTH) : uint8_t{TILE_BLOCK};
                drawTileLine(x0, y0, x1, y1, code);
            }
        }
    }

    const int32_t tanks = std::min((mapWidth + mapHeight) / 32, kMapObjectCount);
    for (int32_t i = 0; i < tanks; ++i) {
        int32_t x, y;
        if (findEmptyCell(x, y)) placeTank(tankTable[i], x, y);
    }
}

void placeFloatingMines() {
    const int32_t mines = std::min((mapWidth + mapHeight) / 16, kMapObjectCount);
    for (int32_t i = 0; i < mines; ++i) {
        int32_t x, y;
        if (findEmptyCell(x, y)) placeMine(mineTable[i], x, y);
    }
}

}  // namespace

// x and y are overwritten even when the search fails, so use them only after a true result.
bool findEmptyCell(int32_t& x, int32_t& y) {
    for (int32_t draws = 1; draws <= kSearchDraws; ++draws) {
        x = random(mapWidth - 10) + 5;
        y = random(mapHeight - 10) + 5;
        if (cellAt(x, y) == TILE_EMPTY) return draws < kSearchDraws;
    }
    return false;
}

void buildTerrain() {
    const size_t cells = static_cast<size_t>(mapWidth) * static_cast<size_t>(mapHeight);
    if (Stage == 2) {
        buildMaze();
        return;
    }
    std::memset(mapCells, TILE_EMPTY, cells);
    if (Stage != 1) return;
    for (int32_t y = mapHeight - 20; y < mapHeight; ++y) {
        for (int32_t x = 0; x < mapWidth; ++x) setCell(x, y, static_cast<uint8_t>(groundPattern(x, y)));
    }
}

bool allocateStageWorld() {
    const int32_t players = PlayerCount;
    int32_t width, height;
    worldSize(Stage, Round, players, width, height);
    invaderQuota = (Round * 7 + 5) * players + random(5);
    invadersReleased = 0;
    // The count is set before the records exist; populateColonies then fills that many. Round 1
    // with one player gives 3 + 4 = 7, and the cap keeps that loop inside the table.
    vrilloxCount = Stage == 3 ? std::min(3 * Round * players + 4, kMapObjectCount) : 0;
    return allocateTileMap(width, height);
}

void populateStage() {
    if (Stage == 3) populateColonies();
    if (Stage == 1 && Round >= 3) placeFloatingMines();
}

void resetStageState() {
    invaderQuota = 0;
    invadersReleased = 0;
}

}  // namespace vx
