/*
 * Builds stage 2 worlds from fixed seeds and checks the tunnel, mines and ship starts, then tries
 * the line and brush routines on small empty maps. The fixture keeps a copy of the finished map in
 * built and uses the live map as scratch paper: redrawing the recorded path with two codes yields
 * one mask for the wall and one for the hollow. expectSoundMaze compares the copy with both masks
 * and with the path globals, so build has to run before it. The line and brush tests skip build
 * and set up their own map with makeMap.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "actors/player_ship.h"
#include "frames/stage_build.h"
#include "tests/world/test_support.h"
#include "world/maze.h"
#include "world/tile_map.h"

namespace vx::testing {
namespace {

class MazeTest : public WorldTest {
protected:
    void build(int32_t round, uint32_t seed) {
        seedRandom(seed);
        Stage = 2;
        Round = round;
        PlayerCount = 2;
        setupStage();
        ASSERT_NE(mapCells, nullptr);
        built = mapCopy();
        // Redraw the path's two passes on the finished map to learn where the
        // walls and the hollow lie; the built map is kept aside.
        wall = tracePath(TILE_BLOCK);
        hollow = tracePath(TILE_TUNNEL);
        std::memcpy(mapCells, built.data(), built.size());
    }

    // Clears the live map, so the caller must hold a copy. Path entries are in maze cells of 8 map
    // cells, so column 3 is drawn at x 24. The loop joins entry i to i + 1 and mazeHead is the
    // index of the last entry, hence the strict bound.
    std::vector<uint8_t> tracePath(uint8_t code) {
        std::memset(mapCells, 0, built.size());
        for (int32_t i = 0; i < mazeHead; ++i) {
            drawTileLine(8 * mazePath[i].column, 8 * mazePath[i].row, 8 * mazePath[i + 1].column,
                         8 * mazePath[i + 1].row, code);
        }
        std::vector<uint8_t> marks(built.size());
        for (size_t i = 0; i < marks.size(); ++i) marks[i] = mapCells[i] == code;
        return marks;
    }

    bool inHollow(int32_t x, int32_t y) const { return hollow[y * mapWidth + x] != 0; }

    void expectSoundMaze() {
        const int32_t span = mazeColumns + mazeRows;
        EXPECT_EQ(mazePath[0].column, 0);
        EXPECT_EQ(mazePath[1].column, 1);
        EXPECT_EQ(mazePath[1].row, mazePath[0].row);
        EXPECT_GE(mazePath[0].row, 2);
        EXPECT_LE(mazePath[0].row, mazeRows - 2);
        EXPECT_GT(mazeHead - 2, span);
        EXPECT_LT(mazeHead - 2, 4 * span);
        // The last entry lies on column mazeColumns and the entry two before it on mazeColumns -
        // 2. As the loop below requires steps of length 1, the tunnel must leave in two straight
        // steps to the right.
        EXPECT_EQ(mazePath[mazeHead].column, mazeColumns);
        EXPECT_EQ(mazePath[mazeHead - 2].column, mazeColumns - 2);
        for (int32_t i = 1; i <= mazeHead; ++i) {
            const MazeCell a = mazePath[i - 1];
            const MazeCell b = mazePath[i];
            ASSERT_EQ(std::abs(a.column - b.column) + std::abs(a.row - b.row), 1) << i;
            ASSERT_GE(b.row, 1);
            ASSERT_LE(b.row, mazeRows - 2);
            if (i < mazeHead - 1) { ASSERT_LT(b.column, mazeColumns - 1); }
            ASSERT_EQ(mazeGrid[b.column][b.row], 1);
        }

        bool leftMouth = false;
        bool rightMouth = false;
        int32_t mines = 0;
        for (int32_t y = 0; y < mapHeight; ++y) {
            for (int32_t x = 0; x < mapWidth; ++x) {
                const size_t i = static_cast<size_t>(y) * mapWidth + x;
                const uint8_t code = built[i];
                ASSERT_NE(code, TILE_TUNNEL) << x << "," << y;
                mines += isMine(code);
                // The hollow is tested first because it runs along the same path as the wall: its
                // cells can be marked in both masks and would otherwise be required to be wall.
                if (hollow[i]) {
                    // Open, or blocked by an obstacle: never wall.
                    ASSERT_TRUE(code == 0 || isGrowth(code) || code == 57) << x << "," << y;
                    leftMouth = leftMouth || x == 0;
                    rightMouth = rightMouth || x == mapWidth - 1;
                } else if (wall[i]) {
                    ASSERT_EQ(code, TILE_BLOCK) << x << "," << y;
                } else {
                    // Porous rock.
                    ASSERT_TRUE(code == 0 || isGrowth(code) || code == 49) << x << "," << y;
                }
            }
        }
        EXPECT_TRUE(leftMouth);
        EXPECT_TRUE(rightMouth);
        EXPECT_EQ(mines, liveRecords(mineTable));
        if (Round == 1) { EXPECT_EQ(mines, 0); }

        // A map cell is 256 fine units or 16 plain units wide. The first ship has fineX 512, so
        // column 2 and x 32, and (32 + 8) >> 4 is again 2.
        for (int p = 0; p < kMaxPlayers; ++p) {
            const PlayerShipRecord& ship = PlayerShip[p];
            const int32_t column = ship.fineX / 256;
            const int32_t row = ship.fineY / 256;
            EXPECT_EQ(column, 2 + p);
            EXPECT_EQ(ship.fineX % 256, 0);
            EXPECT_EQ(ship.fineY % 256, 0);
            EXPECT_EQ(ship.x, ship.fineX >> 4);
            EXPECT_EQ(ship.y, ship.fineY >> 4);
            EXPECT_EQ(built[static_cast<size_t>(row) * mapWidth + column], 0) << "ship " << p;
            EXPECT_TRUE(inHollow(column, row)) << "ship " << p;
            // The centre cell of the ship's sprite is its start cell.
            EXPECT_EQ(((ship.x + 8) >> 4), column);
            EXPECT_EQ(((ship.y + 8) >> 4), row);
        }
        EXPECT_EQ(vrilloxCount, 0);
    }

    std::vector<uint8_t> built, wall, hollow;
};

TEST_F(MazeTest, TunnelRunsFromTheLeftEdgeOutThroughTheRight) {
    struct Case {
        int32_t round;
        uint32_t seed;
    };
    const Case cases[] = {{1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}, {3, 6}, {4, 7}, {6, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "round " << c.round << " seed " << c.seed);
        build(c.round, c.seed);
        expectSoundMaze();
    }
}

TEST_F(MazeTest, ShipsStartInTheFirstTunnelRowOfTheirColumn) {
    build(2, 11);
    for (int p = 0; p < kMaxPlayers; ++p) {
        const int32_t column = 2 + p;
        const int32_t row = PlayerShip[p].fineY / 256;
        for (int32_t y = 0; y < row; ++y) {
            const uint8_t code = built[static_cast<size_t>(y) * mapWidth + column];
            // An open cell above the ship is allowed outside the hollow, since porous rock has
            // gaps of its own; a hollow cell above it must be blocked.
            EXPECT_FALSE(inHollow(column, y) && code == 0) << "an earlier tunnel row " << y;
        }
    }
}

TEST_F(MazeTest, MinesFromRoundTwoAtMostSixtyFour) {
    build(40, 12);
    EXPECT_EQ(liveRecords(mineTable), 64);
    for (const MapObject& m : mineTable) {
        EXPECT_EQ(built[static_cast<size_t>(m.y) * mapWidth + m.x], 57);
        EXPECT_TRUE(inHollow(m.x, m.y));
    }
}

TEST_F(MazeTest, WalkThatRunsOutStartsAfresh) {
    // On 256 x 256 many first walks wander too long before the last column
    // and would have to step back from their first cell.
    uint32_t seed = 1;
    for (; seed < 200; ++seed) {
        build(2, seed);
        if (mazeWalks > 1) break;
    }
    ASSERT_GT(mazeWalks, 1);
    expectSoundMaze();
}

TEST_F(MazeTest, ColumnWithoutTunnelLeftStartsOnTheMouthLine) {
    // At a very high round the obstacles fill whole tunnel columns.
    bool seen = false;
    for (uint32_t seed = 1; seed < 20 && !seen; ++seed) {
        build(1500, seed);
        expectSoundMaze();
        for (int p = 0; p < kMaxPlayers; ++p) {
            const int32_t column = 2 + p;
            int32_t open = 0;
            for (int32_t y = 0; y < mapHeight; ++y) {
                open += inHollow(column, y) && built[static_cast<size_t>(y) * mapWidth + column] == 0;
            }
            // expectSoundMaze has already checked that the ship's cell is open hollow, so with
            // open at 1 that single cell is the ship's. A mouth line in maze row 5 would put it in
            // map row 40.
            if (open == 1 && PlayerShip[p].fineY / 256 == 8 * mazePath[0].row) seen = true;
        }
    }
    EXPECT_TRUE(seen);
}

TEST_F(MazeTest, LineStepsAlongTheLongerAxis) {
    makeMap({.width = 16, .height = 16, .stage = 3});
    drawTileLine(0, 0, 5, 2, 49);
    // The slope is 2 / 5, so y runs 0, 0.4, 0.8, 1.2, 1.6, 2 and rounds to 0, 0, 1, 1, 2, 2. The
    // count of 6 shows that on stage 3 a line sets single cells.
    const std::pair<int, int> xMajor[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
    int32_t set = 0;
    for (int32_t i = 0; i < 256; ++i) set += mapCells[i] != 0;
    EXPECT_EQ(set, 6);
    for (auto [x, y] : xMajor) EXPECT_EQ(cellAt(x, y), 49) << x << "," << y;

    makeMap({.width = 16, .height = 16, .stage = 3});
    drawTileLine(3, 9, 1, 5, 12);  // y major, both directions negative
    const std::pair<int, int> yMajor[] = {{3, 9}, {3, 8}, {2, 7}, {2, 6}, {1, 5}};
    for (auto [x, y] : yMajor) EXPECT_EQ(cellAt(x, y), 12) << x << "," << y;

    makeMap({.width = 16, .height = 16, .stage = 3});
    drawTileLine(2, 2, 5, 5, 13);  // a tie steps in y: the exact diagonal
    for (int k = 0; k <= 3; ++k) EXPECT_EQ(cellAt(2 + k, 2 + k), 13);

    makeMap({.width = 16, .height = 16, .stage = 3});
    drawTileLine(4, 4, 4, 4, 14);
    EXPECT_EQ(cellAt(4, 4), 14);
}

TEST_F(MazeTest, MazeLinesStampTheBrushAfterTheFirstPoint) {
    makeMap({.width = 32, .height = 32, .stage = 2});
    drawTileLine(8, 8, 9, 8, TILE_BLOCK);
    // Single first cell, then the 8 x 8 brush around (9, 8).
    int32_t set = 0;
    // The brush covers x 5 to 12 and y 4 to 11, which takes in the first point. A brush at (8, 8)
    // as well would add column 4 and make 72.
    for (int32_t i = 0; i < 32 * 32; ++i) set += mapCells[i] != 0;
    EXPECT_EQ(set, 64);
    EXPECT_EQ(cellAt(5, 4), 49);
    EXPECT_EQ(cellAt(12, 11), 49);
    EXPECT_EQ(cellAt(4, 8), 0);
}

TEST_F(MazeTest, BrushSizesAndClipping) {
    struct Case {
        uint8_t code;
        int32_t x, y, cells;
    };
    // Codes 56 and 0 use a 6 x 6 brush from -3 to +2, the others 8 x 8 from -4 to +3. Clipped at
    // (31, 31) the larger keeps 27 to 31 on both axes, 25 cells; at x 33 the smaller keeps columns
    // 30 and 31, 12 cells.
    const Case cases[] = {{56, 10, 10, 36}, {0, 10, 10, 36}, {49, 10, 10, 64}, {13, 10, 10, 64},
                          {49, 0, 0, 16}, {56, 0, 0, 9}, {49, 31, 31, 25}, {56, 36, 10, 0}, {56, 33, 10, 12}};
    for (const Case& c : cases) {
        // Stamping 0 on an empty map would change nothing that can be counted, so that case starts
        // from 7.
        makeMap({.width = 32, .height = 32, .stage = 2, .fill = uint8_t(c.code == 0 ? 7 : 0)});
        stampBrush(c.x, c.y, c.code);
        int32_t changed = 0;
        for (int32_t i = 0; i < 32 * 32; ++i) changed += mapCells[i] == c.code;
        EXPECT_EQ(changed, c.cells) << int(c.code) << " at " << c.x << "," << c.y;
    }
    makeMap({.width = 32, .height = 32, .stage = 2});
    stampBrush(10, 10, 56);
    EXPECT_EQ(cellAt(7, 7), 56);
    EXPECT_EQ(cellAt(12, 12), 56);
    EXPECT_EQ(cellAt(13, 12), 0);
    stampBrush(20, 20, 49);
    EXPECT_EQ(cellAt(16, 16), 49);
    EXPECT_EQ(cellAt(23, 23), 49);
    EXPECT_EQ(cellAt(24, 23), 0);
}

}  // namespace
}  // namespace vx::testing
