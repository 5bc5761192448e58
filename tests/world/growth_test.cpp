/*
 * Checks how growth spreads over the map cells and how animateMap steps the Vrillox, tank and mine
 * records. growCell applies the rule to one cell, and a ripe cell passes it on to its neighbours;
 * the tests hold that cascade to referenceGrow and referenceSpread, which call each other. The
 * random generator is shared state and part of the result, so the random-map comparison seeds both
 * runs alike and compares the generator's final state too. Several animation tests set a timer one
 * below its period, so that the next animateMap call performs a step.
 */
#include <gtest/gtest.h>

#include "tests/world/test_support.h"
#include "world/growth.h"
#include "world/tile_map.h"

namespace vx::testing {
namespace {

using GrowthTest = WorldTest;

// The growth rule written as plain recursion, to hold the stack version to.
void referenceSpread(int32_t x, int32_t y);
void referenceGrow(int32_t x, int32_t y) {
    const int32_t margin = Stage == 2 ? 5 : 1;
    // The range test comes before the read, so a spread from a border cell may pass coordinates
    // outside the map. Stage 2 keeps five rows free at the bottom: with height 128, row 122 grows
    // and row 123 does not.
    if (!(x > 0 && x < mapWidth - 1 && y > 0 && y < mapHeight - margin)) return;
    const uint8_t code = cellAt(x, y);
    if (code >= 12 && code <= 14) {
        setCell(x, y, code + 1);
    } else if (code == 15) {
        // Reset before spreading: a neighbour that is ripe too comes back to this cell, and
        // finding 15 here again would recurse without end.
        setCell(x, y, 12);
        referenceSpread(x, y);
    } else if (code < 24 || code > 31) {
        setCell(x, y, 12);
        if (random(10) > 4) setCell(x, y, 49);
    }
}
// The order left, right, up, down decides which cell gets which random draw, so it is part of the
// rule.
void referenceSpread(int32_t x, int32_t y) {
    referenceGrow(x - 1, y);
    referenceGrow(x + 1, y);
    referenceGrow(x, y - 1);
    referenceGrow(x, y + 1);
}

TEST_F(GrowthTest, BorderMarginsDependOnTheStage) {
    struct Case {
        int32_t stage, width, height, x, y;
        bool grows;
    };
    const Case cases[] = {
        {3, 64, 64, 0, 5, false},      {3, 64, 64, 5, 0, false},      {3, 64, 64, 63, 5, false},
        {3, 64, 64, 62, 5, true},      {3, 64, 64, 5, 1, true},       {2, 128, 128, 5, 123, false},
        {2, 128, 128, 5, 122, true},   {3, 256, 256, 5, 255, false},  {3, 256, 256, 5, 254, true},
        {1, 128, 128, 5, 126, true},   {1, 128, 128, 5, 127, false},  {2, 128, 128, 127, 50, false},
        {2, 128, 128, 126, 50, true},
    };
    for (const Case& c : cases) {
        makeMap({.width = c.width, .height = c.height, .stage = c.stage});
        growCell(c.x, c.y);
        EXPECT_EQ(cellAt(c.x, c.y) != 0, c.grows) << c.stage << " " << c.x << "," << c.y;
    }
}

TEST_F(GrowthTest, GrowthRipensOneStageAndTanksStay) {
    makeMap({.width = 16, .height = 16, .stage = 3});
    const uint8_t before[] = {12, 13, 14, 24, 27, 31};
    const uint8_t after[] = {13, 14, 15, 24, 27, 31};
    for (int i = 0; i < 6; ++i) {
        setCell(5, 5, before[i]);
        // Ripening and tanks must not consume a draw, or later results would shift.
        const uint32_t state = randomState();
        growCell(5, 5);
        EXPECT_EQ(cellAt(5, 5), after[i]);
        EXPECT_EQ(randomState(), state) << "no draw for code " << int(before[i]);
    }
}

TEST_F(GrowthTest, OtherCodesBecomeGrowthOrBlockByOneDraw) {
    makeMap({.width = 16, .height = 16, .stage = 3});
    // 11, 16 and 23 sit right beside the ranges 12 to 15 and 24 to 31, whose codes follow other
    // branches.
    const uint8_t codes[] = {0, 4, 11, 16, 23, 49, 57, 66};
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        for (uint8_t code : codes) {
            // The first seeding predicts the draw, the second rewinds the generator so that
            // growCell gets the same one.
            seedRandom(seed);
            const uint8_t expected = random(10) > 4 ? 49 : 12;
            seedRandom(seed);
            setCell(7, 7, code);
            growCell(7, 7);
            EXPECT_EQ(cellAt(7, 7), expected) << "code " << int(code) << " seed " << seed;
        }
    }
}

TEST_F(GrowthTest, RipeCellStartsOverAndGrowsItsFourNeighbours) {
    makeMap({.width = 16, .height = 16, .stage = 3});
    setCell(5, 5, 15);
    growCell(5, 5);
    EXPECT_EQ(cellAt(5, 5), 12);
    for (auto [x, y] : {std::pair{4, 5}, {6, 5}, {5, 4}, {5, 6}}) {
        const uint8_t code = cellAt(x, y);
        EXPECT_TRUE(code == 12 || code == 49) << x << "," << y;
    }
    EXPECT_EQ(cellAt(4, 4), 0);
    EXPECT_EQ(cellAt(6, 6), 0);
}

TEST_F(GrowthTest, SpreadLeavesTheCentreAlone) {
    makeMap({.width = 16, .height = 16, .stage = 3});
    setCell(5, 5, 7);
    spreadAround(5, 5);
    EXPECT_EQ(cellAt(5, 5), 7);
    EXPECT_NE(cellAt(4, 5), 0);
    EXPECT_NE(cellAt(5, 6), 0);
}

TEST_F(GrowthTest, TwoRipeCellsRipenTheFirstAgain) {
    makeMap({.width = 16, .height = 16, .stage = 3});
    setCell(5, 5, 15);  // A
    setCell(6, 5, 15);  // B
    growCell(5, 5);
    // A becomes 12 and reaches B; B becomes 12 and its left neighbour is A, now 12, which ripens
    // to 13.
    EXPECT_EQ(cellAt(5, 5), 13);
    EXPECT_EQ(cellAt(6, 5), 12);
    for (auto [x, y] : {std::pair{4, 5}, {7, 5}, {5, 4}, {5, 6}, {6, 4}, {6, 6}}) {
        EXPECT_TRUE(cellAt(x, y) == 12 || cellAt(x, y) == 49) << x << "," << y;
    }
}

TEST_F(GrowthTest, TwoRipeCellsDrawInDepthFirstOrder) {
    makeMap({.width = 16, .height = 16, .stage = 3});
    setCell(5, 5, 15);
    setCell(6, 5, 15);
    // A's left, then B's right, up and down, then A's up and down.
    seedRandom(5);
    uint8_t expected[6];
    // Six draws for eight visits: B starting over and A ripening to 13 take none.
    for (uint8_t& e : expected) e = random(10) > 4 ? 49 : 12;
    seedRandom(5);
    growCell(5, 5);
    const std::pair<int, int> order[] = {{4, 5}, {7, 5}, {6, 4}, {6, 6}, {5, 4}, {5, 6}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(cellAt(order[i].first, order[i].second), expected[i]) << i;
    }
}

// Random maps rich in ripe growth, so that cascades cross each other.
void fillRandomMap(uint32_t seed) {
    seedRandom(seed);
    const uint8_t palette[] = {0, 5, 12, 13, 14, 15, 15, 15, 15, 15, 15, 15, 18, 21, 24, 30, 49, 58};
    for (int32_t i = 0; i < mapWidth * mapHeight; ++i) mapCells[i] = palette[random(17)];
}

TEST_F(GrowthTest, StackVersionEqualsTheRecursiveRule) {
    struct Case {
        int32_t stage, width, height;
    };
    const Case cases[] = {{3, 24, 24}, {2, 40, 32}, {1, 64, 48}, {3, 96, 96}};
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            makeMap({.width = c.width, .height = c.height, .stage = c.stage});
            fillRandomMap(seed);
            const auto start = mapCopy();
            seedRandom(seed * 31);
            for (int k = 0; k < 30; ++k) referenceSpread(random(c.width - 1), random(c.height - 1));
            const auto expected = mapCopy();
            const uint32_t expectedState = randomState();

            std::memcpy(mapCells, start.data(), start.size());
            // Same start map and seed as the reference run. The coordinates come from the same
            // generator, so one draw too many would move later spreads as well.
            seedRandom(seed * 31);
            for (int k = 0; k < 30; ++k) spreadAround(random(c.width - 1), random(c.height - 1));
            ASSERT_EQ(mapCopy(), expected) << c.width << "x" << c.height << " seed " << seed;
            ASSERT_EQ(randomState(), expectedState);
        }
    }
}

TEST_F(GrowthTest, FullyRipeCascadeEqualsTheRecursiveRule) {
    makeMap({.width = 48, .height = 48, .stage = 3, .fill = 15});
    seedRandom(3);
    referenceSpread(20, 20);
    const auto expected = mapCopy();
    std::memset(mapCells, 15, 48 * 48);
    // No second seeding is needed: the map holds only growth, which draws nothing.
    spreadAround(20, 20);
    EXPECT_EQ(mapCopy(), expected);
}

TEST_F(GrowthTest, LargestFullyRipeMapCascadesWithoutOverflow) {
    makeMap({.width = 512, .height = 512, .stage = 3, .fill = 15});
    const uint32_t state = randomState();
    // Only the stack version runs at this size, since the depth of plain recursion grows with the
    // cascade.
    spreadAround(256, 256);
    int32_t ripe = 0;
    for (int32_t y = 0; y < 512; ++y) {
        for (int32_t x = 0; x < 512; ++x) {
            const uint8_t code = cellAt(x, y);
            const bool border = x == 0 || x == 511 || y == 0 || y == 511;
            if (border) {
                ASSERT_EQ(code, 15) << x << "," << y;  // never grows
            } else {
                ASSERT_TRUE(isGrowth(code)) << x << "," << y;
                ripe += code == 15;
            }
        }
    }
    EXPECT_LT(ripe, 510 * 510);  // the cascade really went through the map
    EXPECT_EQ(randomState(), state);  // growth met only growth: no draws
}

TEST_F(GrowthTest, TankBesideASpreadingVrilloxKeepsItsCode) {
    makeMap({.width = 32, .height = 32, .stage = 3});
    placeVrillox(10, 10);
    // Phase 7 with the timer at 5 makes the next call the sixth tick: the phase wraps to 0, which
    // is the moment of the spread.
    vrilloxTable[0].phase = 7;
    setCell(11, 10, 26);
    vrilloxTimer = 5;
    animateMap();
    EXPECT_EQ(cellAt(11, 10), 26);
    EXPECT_EQ(cellAt(10, 10), 4);  // phase 0 right after the spread
    EXPECT_NE(cellAt(9, 10), 0);
}

TEST_F(GrowthTest, TimersStepOnTheirPeriods) {
    makeMap({.width = 32, .height = 32, .stage = 3});
    placeVrillox(5, 5);
    vrilloxTable[0].phase = 0;
    placeTank(tankTable[0], 10, 10);
    tankTable[0].phase = 0;
    placeMine(mineTable[0], 20, 20);
    mineTable[0].phase = 0;
    // 88 is 8 * 11, so the tank and mine timers end at 0 while 88 % 6 leaves 4, and each phase has
    // wrapped at least once.
    for (int frame = 1; frame <= 88; ++frame) {
        animateMap();
        const int32_t vrilloxSteps = frame / 6;
        EXPECT_EQ(vrilloxTable[0].phase, vrilloxSteps % 8) << frame;
        EXPECT_EQ(tankTable[0].phase, (frame / 11) % 8) << frame;
        EXPECT_EQ(mineTable[0].phase, (frame / 8) % 10) << frame;
        // Cells are compared only on step frames, because the phases were set by hand and a step
        // is what writes the code to the map.
        if (frame % 6 == 0) { EXPECT_EQ(cellAt(5, 5), 4 + vrilloxSteps % 8); }
        if (frame % 11 == 0) { EXPECT_EQ(cellAt(10, 10), 24 + (frame / 11) % 8); }
        if (frame % 8 == 0) { EXPECT_EQ(cellAt(20, 20), 57 + (frame / 8) % 10); }
    }
    EXPECT_EQ(vrilloxTimer, 88 % 6);
    EXPECT_EQ(tankTimer, 0);
    EXPECT_EQ(mineTimer, 0);
}

TEST_F(GrowthTest, VrilloxSpreadsOnceEveryEighthStep) {
    makeMap({.width = 32, .height = 32, .stage = 3});
    placeVrillox(10, 10);
    vrilloxTable[0].phase = 0;
    vrilloxTimer = 5;
    for (int step = 1; step <= 7; ++step) {
        animateMap();
        vrilloxTimer = 5;
        EXPECT_EQ(cellAt(9, 10), 0) << step;
    }
    animateMap();
    EXPECT_EQ(vrilloxTable[0].phase, 0);
    EXPECT_NE(cellAt(9, 10), 0);
}

TEST_F(GrowthTest, OverwrittenVrilloxReturnsByTableOrder) {
    makeMap({.width = 32, .height = 32, .stage = 3});
    placeVrillox(10, 10);  // record 0: overwritten by record 1's spread
    placeVrillox(11, 10);  // record 1
    placeVrillox(12, 10);  // record 2: overwritten by record 1, written back
    vrilloxTable[0].phase = 2;
    vrilloxTable[1].phase = 7;
    vrilloxTable[2].phase = 2;
    vrilloxTimer = 5;
    // Records step in table order. Record 0 writes 4 + 3, then record 1 wraps to 0 and grows over
    // both neighbours, then record 2 writes 4 + 3 over that growth. Record 0 has to wait for the
    // next step, where phase 4 gives 8.
    animateMap();
    const uint8_t lower = cellAt(10, 10);
    EXPECT_TRUE(lower == 12 || lower == 49) << int(lower);
    EXPECT_EQ(cellAt(11, 10), 4);
    EXPECT_EQ(cellAt(12, 10), 4 + 3);
    vrilloxTimer = 5;
    animateMap();
    EXPECT_EQ(cellAt(10, 10), 4 + 4);
}

TEST_F(GrowthTest, OverwrittenMineReturnsAtItsNextStep) {
    makeMap({.width = 32, .height = 32, .stage = 3});
    placeMine(mineTable[0], 6, 6);
    mineTable[0].phase = 4;
    setCell(6, 6, 49);
    mineTimer = 7;
    // The step writes the code from the record whatever the cell holds, here a block: phase 4
    // becomes 5.
    animateMap();
    EXPECT_EQ(cellAt(6, 6), 57 + 5);
}

}  // namespace
}  // namespace vx::testing
