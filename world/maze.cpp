/*
 * Lays out the stage 2 map at two scales. A random walk with backtracking leaves its route in
 * mazePath as coarse cells, and buildMaze then paints that route into mapCells through
 * drawTileLine and stampBrush. A temporary tunnel code tells carved cells from loose empty ones,
 * so obstacles and ship starts are chosen while it is in place, and it is erased last. The tile
 * map must already be allocated, because the coarse size is derived from it.
 */
#include "world/maze.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/game_status.h"
#include "core/random.h"
#include "world/tile_map.h"

namespace vx {

int32_t mazeColumns = 0;
int32_t mazeRows = 0;
uint8_t mazeGrid[kMazeGridSize][kMazeGridSize];
MazeCell mazePath[kMazePathSize];
int32_t mazeHead = 0;
int32_t mazeWalks = 0;
int32_t mazeStartRow[kMaxPlayers] = {};

namespace {

// Only rows 2 to mazeRows - 2 are accepted, so mazeRows must be at least 4 or the draw loop cannot
// end.
void startWalk() {
    int32_t r0;
    do {
        r0 = random(mazeRows);
    } while (r0 < 2 || r0 > mazeRows - 2);
    mazePath[0] = {0, r0};
    for (int32_t c = 0; c < mazeColumns; ++c) std::memset(mazeGrid[c], 0, static_cast<size_t>(mazeRows));
    mazeHead = 0;
    ++mazeWalks;
}

bool visited(int32_t c, int32_t r) { return mazeGrid[c][r] != 0; }

// A randomised depth-first walk from the left edge to the second-to-last column.
void walkMaze() {
    mazeWalks = 0;
    startWalk();
    const int32_t span = mazeColumns + mazeRows;
    for (;;) {
        const MazeCell head = mazePath[mazeHead];
        const int32_t c = head.column;
        const int32_t r = head.row;
        mazeGrid[c][r] = 1;
        bool moved = false;
        // Directions are drawn blind, so after 100 failed draws the cell counts as a dead end. The
        // guards keep the walk in columns 0 to mazeColumns - 2 and rows 1 to mazeRows - 2. Column
        // 0 allows no vertical move, so a walk that returns there has to back out.
        for (int tries = 0; tries < 100 && !moved; ++tries) {
            MazeCell next = head;
            switch (random(3)) {
                case 0:
                    moved = c < mazeColumns - 2 && !visited(c + 1, r);
                    next.column = c + 1;
                    break;
                case 1:
                    moved = c > 0 && !visited(c - 1, r);
                    next.column = c - 1;
                    break;
                case 2:
                    moved = r > 1 && c > 0 && !visited(c, r - 1);
                    next.row = r - 1;
                    break;
                default:
                    moved = r < mazeRows - 2 && c > 0 && !visited(c, r + 1);
                    next.row = r + 1;
                    break;
            }
            if (moved) {
                mazePath[++mazeHead] = next;
                mazeGrid[next.column][next.row] = 1;
            }
        }
        if (!moved) {
            // Stepping back from the first cell would leave the path: start afresh.
            if (mazeHead == 0) {
                startWalk();
                continue;
            }
            // The abandoned cell stays marked in mazeGrid, so this walk cannot enter it again; the
            // next forward step overwrites its path entry.
            --mazeHead;
        }
        const MazeCell now = mazePath[mazeHead];
        // Reaching the column is not enough: a route that is too short or too long keeps
        // wandering. On a 128 x 128 map span is 16 + 16 = 32, so mazeHead must be 33 to 127.
        if (now.column == mazeColumns - 2 && mazeHead > span && mazeHead < 4 * span) return;
    }
}

// First row from the top whose cell in the column still holds the tunnel marker.
// When obstacles took every one, the ship starts on the centre line of the
// tunnel mouth, which is cleared for it.
int32_t findMazeStart(int32_t column) {
    // With the first path row at 5, the mouth is hollowed over map rows 37 to 42, so an
    // unobstructed column gives 37.
    int32_t row = 0;
    while (row < mapHeight && cellAt(column, row) != TILE_TUNNEL) ++row;
    if (row == mapHeight) {
        row = 8 * mazePath[0].row;
        const uint8_t code = cellAt(column, row);
        if (code >= TILE_MINE && code < TILE_MINE + 10) {
            freeCell(mineTable, column, row);
        } else {
            setCell(column, row, TILE_EMPTY);
        }
    }
    return row;
}

}  // namespace

void buildMaze() {
    mazeColumns = mapWidth / 8;
    mazeRows = mapHeight / 8;
    walkMaze();

    // The exit runs out through the right edge.
    const MazeCell end = mazePath[mazeHead];
    // The walk ends in column mazeColumns - 2, so the second step reaches index mazeColumns: 64 on
    // a map 512 cells wide, the last index mazeGrid has.
    for (int32_t k = 1; k <= 2; ++k) {
        mazePath[++mazeHead] = {end.column + k, end.row};
        mazeGrid[end.column + k][end.row] = 1;
    }

    const int32_t cells = mapWidth * mapHeight;
    std::memset(mapCells, TILE_BLOCK, static_cast<size_t>(cells));
    for (int32_t i = 0; i < cells; ++i) {
        const int32_t x = random(mapWidth - 1);
        const int32_t y = random(mapHeight - 1);
        setCell(x, y, static_cast<uint8_t>(random(3) + TILE_GROWTH));
    }
    for (int32_t i = 0; i < cells; ++i) {
        const int32_t x = random(mapWidth - 1);
        const int32_t y = random(mapHeight - 1);
        setCell(x, y, TILE_EMPTY);
    }

    // A band of block, then hollowed to a tunnel walled by one cell each side.
    for (const uint8_t code : {uint8_t{TILE_BLOCK}, uint8_t{TILE_TUNNEL}}) {
        // The whole route is walled before any of it is hollowed; otherwise the walls of the next
        // segment would close the end of the tunnel just cut.
        for (int32_t i = 0; i < mazeHead; ++i) {
            drawTileLine(8 * mazePath[i].column, 8 * mazePath[i].row, 8 * mazePath[i + 1].column,
                         8 * mazePath[i + 1].row, code);
        }
    }

    vrilloxCount = 0;

    int32_t mines = 0;
    const int32_t probes = Round * (mapWidth + mapHeight);
    for (int32_t i = 0; i < probes; ++i) {
        const int32_t x = random(mapWidth - 1);
        const int32_t y = random(mapHeight - 1);
        if (cellAt(x, y) != TILE_TUNNEL) continue;
        setCell(x, y, static_cast<uint8_t>(random(3) + TILE_GROWTH));
        if (mines < kMapObjectCount && random(10) > 8 && Round >= 2) placeMine(mineTable[mines++], x, y);
    }

    for (int32_t p = 0; p < kMaxPlayers; ++p) mazeStartRow[p] = findMazeStart(kMazeStartColumn[p]);

    for (int32_t i = 0; i < cells; ++i) {
        if (mapCells[i] == TILE_TUNNEL) mapCells[i] = TILE_EMPTY;
    }
}

void drawTileLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t code) {
    setCell(x0, y0, code);
    const bool brush = Stage == 2;
    const int32_t dx = x1 - x0;
    const int32_t dy = y1 - y0;
    const int32_t sx = dx < 0 ? -1 : 1;
    const int32_t sy = dy < 0 ? -1 : 1;
    const bool yMajor = std::abs(dx) <= std::abs(dy);
    const int32_t major = yMajor ? std::abs(dy) : std::abs(dx);
    const int32_t minor = yMajor ? std::abs(dx) : std::abs(dy);
    // The sign of error decides when the shorter axis moves. From (0, 0) to (4, 2) it runs 0, 4,
    // 0, 4, 0, so (1, 0), (2, 1), (3, 1) and (4, 2) follow the start cell.
    int32_t error = 2 * minor - major;
    int32_t x = x0;
    int32_t y = y0;
    for (int32_t step = 0; step < major; ++step) {
        if (error > 0) {
            if (yMajor) {
                x += sx;
            } else {
                y += sy;
            }
            error += 2 * (minor - major);
        } else {
            error += 2 * minor;
        }
        if (yMajor) {
            y += sy;
        } else {
            x += sx;
        }
        if (brush) {
            stampBrush(x, y, code);
        } else {
            setCell(x, y, code);
        }
    }
}

void stampBrush(int32_t x, int32_t y, uint8_t code) {
    // The hollowing brush is narrower than the walling one.
    const bool narrow = code == TILE_TUNNEL || code == TILE_EMPTY;
    // Around row 40 the wide brush covers 36 to 43 and the narrow one 37 to 42, which leaves rows
    // 36 and 43 as walls. Clipping is needed at the maze exit, whose last centre lies at x =
    // mapWidth.
    const int32_t before = narrow ? 3 : 4;
    const int32_t after = narrow ? 2 : 3;
    for (int32_t cy = y - before; cy <= y + after; ++cy) {
        if (cy < 0 || cy >= mapHeight) continue;
        for (int32_t cx = x - before; cx <= x + after; ++cx) {
            if (cx >= 0 && cx < mapWidth) setCell(cx, cy, code);
        }
    }
}

void resetMazeState() {
    mazeColumns = 0;
    mazeRows = 0;
    std::memset(mazeGrid, 0, sizeof mazeGrid);
    std::memset(mazePath, 0, sizeof mazePath);
    mazeHead = 0;
    mazeWalks = 0;
    mazeStartRow[0] = mazeStartRow[1] = 0;
}

}  // namespace vx
