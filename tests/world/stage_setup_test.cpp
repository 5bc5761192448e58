/*
 * Checks what setupStage makes of each stage: map size, counters, ground, mines, tanks and
 * colonies, and then findEmptyCell by itself. The world tests build a whole stage through the
 * shared fixture and compare the object tables with the map cells. The search tests fill the map
 * with block and replay the random generator from a chosen seed, so that the number of draws can
 * be read from the generator's state.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "actors/shots.h"
#include "tests/world/test_support.h"
#include "world/stage_setup.h"
#include "world/tile_map.h"

namespace vx::testing {
namespace {

using StageSetupTest = WorldTest;

TEST_F(StageSetupTest, WorldSizesAndCountersFollowStageRoundAndPlayers) {
    struct Case {
        int32_t stage, round, players, width, height, vrillox;
    };
    const Case cases[] = {
        {1, 1, 1, 64, 128, 0},    {1, 2, 2, 128, 128, 0},   {1, 3, 1, 128, 128, 0},
        {1, 4, 2, 256, 128, 0},   {1, 5, 1, 128, 256, 0},   {1, 9, 2, 256, 256, 0},
        {2, 1, 1, 128, 128, 0},   {2, 2, 2, 256, 256, 0},   {2, 3, 1, 256, 256, 0},
        {2, 4, 1, 512, 256, 0},   {2, 7, 2, 512, 256, 0},   {3, 1, 1, 256, 256, 7},
        {3, 1, 2, 256, 256, 10},  {3, 2, 1, 256, 256, 10},  {3, 3, 1, 512, 512, 13},
        {3, 19, 1, 512, 512, 61}, {3, 20, 1, 512, 512, 64}, {3, 10, 2, 512, 512, 64},
        {3, 40, 2, 512, 512, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stage " << c.stage << " round " << c.round << " players " << c.players);
        // A value as if left over from earlier play, so that the later check for 0 proves the
        // set-up clears it. The cases share one test and get no reset between them.
        invadersReleased = 9;
        build(c.stage, c.round, c.players);
        EXPECT_EQ(mapWidth, c.width);
        EXPECT_EQ(mapHeight, c.height);
        EXPECT_EQ(vrilloxCount, c.vrillox);
        EXPECT_EQ(vrilloxCount, liveRecords(vrilloxTable));
        // Round 1 with two players gives (7 + 5) * 2 = 24, so the quota lies from 24 to 29.
        const int32_t base = (c.round * 7 + 5) * c.players;
        EXPECT_GE(invaderQuota, base);
        EXPECT_LE(invaderQuota, base + 5);
        EXPECT_EQ(invadersReleased, 0);
        EXPECT_EQ(shotLifetime, c.players == 1 ? 30 : 25);
    }
}

TEST_F(StageSetupTest, QuotaTakesTheFirstDraw) {
    seedRandom(4242);
    const int32_t extra = random(5);
    seedRandom(4242);
    // The same seed gives the same first number, so a draw put ahead of the quota in the set-up
    // could shift this result.
    build(1, 1, 2);
    EXPECT_EQ(invaderQuota, 24 + extra);
}

TEST_F(StageSetupTest, PlanetGroundFillsTheBottomTwentyRows) {
    build(1, 1, 2);
    for (int32_t y = 0; y < mapHeight; ++y) {
        for (int32_t x = 0; x < mapWidth; ++x) {
            ASSERT_EQ(cellAt(x, y), groundPattern(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(cellAt(0, 108), 20);
    EXPECT_EQ(cellAt(0, 107), 0);
    EXPECT_EQ(liveRecords(mineTable), 0);
}

TEST_F(StageSetupTest, StageOneMinesFloatInOpenSpaceFromRoundThree) {
    struct Case {
        int32_t round, players, most;
    };
    for (const Case& c : {Case{3, 1, 16}, Case{5, 2, 32}, Case{8, 2, 32}}) {
        build(1, c.round, c.players);
        int32_t mines = 0;
        for (int i = 0; i < kMapObjectCount; ++i) {
            const MapObject& m = mineTable[i];
            if (m.live == 0) continue;
            ++mines;
            // Mines use the low slots: with 16 as the most, a live record at index 16 or above
            // fails.
            EXPECT_LT(i, c.most);
            EXPECT_EQ(cellAt(m.x, m.y), 57);
            EXPECT_GE(m.x, 5);
            EXPECT_LE(m.x, mapWidth - 5);
            EXPECT_GE(m.y, 5);
            EXPECT_LT(m.y, mapHeight - 20);
        }
        EXPECT_GT(mines, c.most - 3);  // open space: almost every search succeeds
        EXPECT_LE(mines, c.most);
    }
}

TEST_F(StageSetupTest, ColoniesTanksAndCountsOfTheFinalBattle) {
    for (int32_t round : {1, 3}) {
        build(3, round, 1);
        EXPECT_EQ(vrilloxCount, liveRecords(vrilloxTable));
        for (int i = 0; i < vrilloxCount; ++i) {
            EXPECT_EQ(vrilloxTable[i].live, 5);
            EXPECT_GE(vrilloxTable[i].x, 10);
            EXPECT_LE(vrilloxTable[i].x, mapWidth - 10);
            EXPECT_GE(vrilloxTable[i].y, 10);
            EXPECT_LE(vrilloxTable[i].y, mapHeight - 10);
            EXPECT_LE(vrilloxTable[i].phase, 4);
        }
        // Round 1 has a 256 x 256 map, so (256 + 256) / 32 = 16 tanks at most; round 3 has 512 x
        // 512 and 32.
        const int32_t most = (mapWidth + mapHeight) / 32;
        int32_t tanks = 0;
        for (int i = 0; i < kMapObjectCount; ++i) {
            if (tankTable[i].live == 0) continue;
            ++tanks;
            EXPECT_LT(i, most);
            EXPECT_EQ(cellAt(tankTable[i].x, tankTable[i].y), 24);
        }
        EXPECT_GT(tanks, most - 3);
        int32_t grown = 0;
        for (int32_t i = 0; i < mapWidth * mapHeight; ++i) grown += isGrowth(mapCells[i]) || mapCells[i] == 49;
        EXPECT_GT(grown, 1000);  // pre-grown colonies
        EXPECT_EQ(liveRecords(mineTable), 0);
    }
}

TEST_F(StageSetupTest, EmptyCellSearchCountsEveryDraw) {
    // The cell of draw k is made the only empty one: found up to the
    // 9,999th draw, discarded on the 10,000th.
    struct Case {
        int32_t draw;
        bool found;
    };
    for (const Case& c : {Case{1, true}, Case{9999, true}, Case{10000, false}}) {
        makeMap({.width = 256, .height = 256, .stage = 3, .fill = TILE_BLOCK});
        // A seed whose cell of draw k has not come up earlier, or the search
        // would stop there.
        uint32_t seed = 30;
        int32_t x = 0, y = 0;
        uint32_t after = 0;
        bool unique = false;
        while (!unique) {
            seedRandom(++seed);
            std::vector<std::pair<int32_t, int32_t>> drawn;
            for (int32_t k = 1; k <= c.draw; ++k) {
                x = random(mapWidth - 10) + 5;
                y = random(mapHeight - 10) + 5;
                drawn.emplace_back(x, y);
            }
            after = randomState();
            // The list ends with draw k itself, so a count of 1 means that no earlier draw hit the
            // same cell. A seed with a repeat is dropped and the next one tried.
            unique = std::count(drawn.begin(), drawn.end(), drawn.back()) == 1;
        }
        setCell(x, y, TILE_EMPTY);
        seedRandom(seed);
        int32_t fx = -1, fy = -1;
        EXPECT_EQ(findEmptyCell(fx, fy), c.found) << c.draw;
        // An equal state shows that the search stopped right after draw k. On draw 10,000 it has
        // still drawn the cell but reports failure.
        EXPECT_EQ(randomState(), after) << c.draw;
        if (c.found) {
            EXPECT_EQ(fx, x);
            EXPECT_EQ(fy, y);
        }
    }
}

TEST_F(StageSetupTest, FullMapLeavesTheObjectOut) {
    makeMap({.width = 64, .height = 64, .stage = 3, .fill = TILE_BLOCK});
    seedRandom(8);
    // Advances the generator by 20,000 numbers, two for each tried cell. The bound passed here
    // does not matter as long as every call moves the state on by one step.
    for (int k = 0; k < 2 * 10000; ++k) random(1);
    const uint32_t after = randomState();
    seedRandom(8);
    int32_t x, y;
    EXPECT_FALSE(findEmptyCell(x, y));
    EXPECT_EQ(randomState(), after);  // exactly 10,000 draws of two numbers
}

}  // namespace
}  // namespace vx::testing
