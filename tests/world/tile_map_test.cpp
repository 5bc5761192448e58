/*
 * Checks the map's storage and the tables of vrillox, tanks and mines that stand on it. Each test
 * makes its own map first; the object tests then go through the place functions, which write a
 * record and its cell together, and freeCell, which clears both. Records may share one cell, and
 * vrilloxCount has to stay equal to the number of live vrillox records, so several tests check the
 * cell, the record and the count side by side.
 */
#include <gtest/gtest.h>

#include "tests/world/test_support.h"
#include "world/tile_map.h"

namespace vx::testing {
namespace {

using TileMapTest = WorldTest;

TEST_F(TileMapTest, CellsAreStoredRowByRow) {
    makeMap({.width = 64, .height = 128, .stage = 1});
    setCell(63, 127, 49);
    setCell(1, 0, 12);
    setCell(0, 1, 13);
    // 127 * 64 + 63 = 8191. Column-first storage would give 63 * 128 + 127, the same number, so
    // the cells at (1, 0) and (0, 1) are what tell the two layouts apart.
    EXPECT_EQ(mapCells[8191], 49);
    EXPECT_EQ(mapCells[1], 12);
    EXPECT_EQ(mapCells[64], 13);
    EXPECT_EQ(cellAt(63, 127), 49);
    EXPECT_EQ(cellAt(0, 1), 13);
}

TEST_F(TileMapTest, InsideMapTestsBothAxesAgainstTheSize) {
    makeMap({.width = 64, .height = 128, .stage = 3});
    EXPECT_TRUE(insideMap(0, 0));
    EXPECT_TRUE(insideMap(63, 127));
    EXPECT_FALSE(insideMap(64, 0));
    EXPECT_FALSE(insideMap(0, 128));
    EXPECT_FALSE(insideMap(-1, 5));
    EXPECT_FALSE(insideMap(5, -1));
}

TEST_F(TileMapTest, GroundPatternRepeatsAlongTheDiagonals) {
    makeMap({.width = 64, .height = 128, .stage = 1});
    struct Case {
        int32_t x, y, code;
    };
    // The surface is row 128 - 20 = 108. The pattern follows (y - x) mod 4, added to 20 on the
    // surface and to 16 below it, so below the surface it is constant along a diagonal.
    const Case cases[] = {
        {5, 100, 0},     // above the ground
        {3, 107, 0},     // the row just above the surface
        {3, 108, 21},    // surface: 20 + (105 mod 4)
        {108, 108, 20},  // surface on the diagonal itself
        {-2, 127, 17},   // beside the map: 16 + (129 mod 4)
        {0, 109, 17},    // 16 + (109 mod 4)
        {2, 109, 19},    // 16 + (107 mod 4)
        {7, 300, 17},    // far below the map: 16 + (293 mod 4)
        {-50, 108, 22},  // surface row continues beside the map: 20 + (158 mod 4)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(groundPattern(c.x, c.y), c.code) << c.x << "," << c.y;
    }
}

TEST_F(TileMapTest, PlaceVrilloxTakesTheLowestFreeRecord) {
    makeMap({.width = 64, .height = 64, .stage = 3});
    placeVrillox(10, 11);
    placeVrillox(12, 13);
    vrilloxTable[0].live = 0;
    // The record is freed by hand, so the count has to be lowered by hand too.
    --vrilloxCount;
    placeVrillox(20, 21);
    EXPECT_EQ(vrilloxTable[0].x, 20);
    EXPECT_EQ(vrilloxTable[0].y, 21);
    EXPECT_EQ(vrilloxTable[0].live, 5);
    EXPECT_GE(vrilloxTable[0].phase, 0);
    EXPECT_LE(vrilloxTable[0].phase, 4);
    EXPECT_EQ(cellAt(20, 21), 5);
    EXPECT_EQ(vrilloxCount, 2);
    EXPECT_EQ(liveRecords(vrilloxTable), 2);
}

TEST_F(TileMapTest, PlaceVrilloxDrawsItsPhaseFromTheGenerator) {
    makeMap({.width = 64, .height = 64, .stage = 3});
    seedRandom(99);
    const int32_t expected = random(4);
    seedRandom(99);
    placeVrillox(3, 3);
    EXPECT_EQ(vrilloxTable[0].phase, expected);
}

TEST_F(TileMapTest, FullVrilloxTableChangesNothing) {
    makeMap({.width = 64, .height = 64, .stage = 3});
    // Spreads 64 records over separate cells: index 59 goes to (60, 1), index 60 to (1, 2) and 63
    // to (4, 2).
    for (int i = 0; i < kMapObjectCount; ++i) placeVrillox(1 + i % 60, 1 + i / 60);
    ASSERT_EQ(vrilloxCount, 64);
    const auto before = mapCopy();
    const uint32_t state = randomState();
    placeVrillox(40, 40);
    EXPECT_EQ(vrilloxCount, 64);
    EXPECT_EQ(mapCopy(), before);
    // An unchanged state means the refused call drew no phase.
    EXPECT_EQ(randomState(), state);
}

TEST_F(TileMapTest, TanksAndMinesGetTheirBaseCodeAndFrame) {
    makeMap({.width = 64, .height = 64, .stage = 3});
    placeTank(tankTable[3], 7, 8);
    placeMine(mineTable[5], 9, 10);
    EXPECT_EQ(cellAt(7, 8), 24);
    EXPECT_EQ(tankTable[3].live, 24);
    EXPECT_LE(tankTable[3].phase, 2);
    EXPECT_EQ(cellAt(9, 10), 57);
    EXPECT_EQ(mineTable[5].live, 57);
    EXPECT_LE(mineTable[5].phase, 9);
    EXPECT_EQ(liveRecords(tankTable), 1);
    EXPECT_EQ(liveRecords(mineTable), 1);
}

TEST_F(TileMapTest, FreeingASharedCellFreesEveryRecordOnIt) {
    makeMap({.width = 64, .height = 64, .stage = 3});
    placeTank(tankTable[2], 5, 6);
    placeTank(tankTable[40], 5, 6);
    // The same numbers with x and y swapped, which must survive the freeing of (5, 6).
    placeTank(tankTable[7], 6, 5);
    EXPECT_EQ(freeCell(tankTable, 5, 6), 2);
    EXPECT_EQ(cellAt(5, 6), 0);
    EXPECT_EQ(tankTable[2].live, 0);
    EXPECT_EQ(tankTable[40].live, 0);
    EXPECT_EQ(tankTable[7].live, 24);
    EXPECT_EQ(cellAt(6, 5), 24);
}

TEST_F(TileMapTest, VrilloxCountFollowsTheRecordsOfASharedCell) {
    makeMap({.width = 64, .height = 64, .stage = 3});
    placeVrillox(9, 9);
    placeVrillox(9, 9);
    placeVrillox(20, 9);
    ASSERT_EQ(vrilloxCount, 3);
    // freeCell answers how many records it freed, here 2, and leaves the count to its caller.
    vrilloxCount -= freeCell(vrilloxTable, 9, 9);
    EXPECT_EQ(vrilloxCount, 1);
    EXPECT_EQ(vrilloxCount, liveRecords(vrilloxTable));
}

TEST_F(TileMapTest, FreeingAnEmptyCellFreesNothing) {
    makeMap({.width = 64, .height = 64, .stage = 3});
    placeMine(mineTable[0], 3, 4);
    EXPECT_EQ(freeCell(mineTable, 4, 3), 0);
    EXPECT_EQ(mineTable[0].live, 57);
}

TEST_F(TileMapTest, ClearingATableFreesAllRecords) {
    makeMap({.width = 64, .height = 64, .stage = 3});
    for (int i = 0; i < kMapObjectCount; ++i) placeMine(mineTable[i], i, 0);
    clearTable(mineTable);
    EXPECT_EQ(liveRecords(mineTable), 0);
}

TEST_F(TileMapTest, AllocationReplacesTheBlockAndCanFail) {
    ASSERT_TRUE(allocateTileMap(64, 128));
    EXPECT_EQ(mapWidth, 64);
    EXPECT_EQ(mapHeight, 128);
    ASSERT_TRUE(allocateTileMap(512, 512));
    EXPECT_EQ(mapWidth, 512);
    mapCells[512 * 512 - 1] = 1;  // the whole block is there
    // After a failed allocation the old 512 x 512 size must not remain, or code that goes by
    // mapWidth and mapHeight would index a null pointer.
    test_seams::tileMapAllocationFails = true;
    EXPECT_FALSE(allocateTileMap(128, 128));
    EXPECT_EQ(mapCells, nullptr);
    EXPECT_EQ(mapWidth, 0);
    EXPECT_EQ(mapHeight, 0);
}

}  // namespace
}  // namespace vx::testing
