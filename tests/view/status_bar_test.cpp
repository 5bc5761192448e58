/*
 * Checks the status bar, compass and radar by setting global game state, drawing, and comparing
 * the back buffer with the sprite sheet or with plain colours. A bar drawn at x has its origin L
 * at x + 4, and its compass begins at L + 200. Drawing is not read-only: drawStatusBar advances
 * barBlink and settles a loss, and drawCompass recounts enemiesAlive in stage 1, so the order of
 * assignments and calls matters. The parameterised cases sit on the thresholds, with values on
 * either side.
 */
#include "view/status_bar.h"

#include <gtest/gtest.h>

#include <ostream>

#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "core/game_status.h"
#include "tests/case_names.h"
#include "tests/view/test_support.h"
#include "world/stage_setup.h"
#include "world/tile_map.h"

namespace vx {
namespace {

using testing::areaBlank;
using testing::framesDiffer;
using testing::screenPixel;
using testing::spriteAt;

constexpr int32_t kOneL = 164;  // bar of the one-player game
constexpr int32_t kOneC = kOneL + 200;

class StatusBarTest : public testing::ViewTest {
protected:
    // Full energy, no infestation and spare lives keep the loss and flash paths out of a test that
    // does not ask for them.
    void SetUp() override {
        testing::ViewTest::SetUp();
        PlayerCount = 1;
        Lives[0] = Lives[1] = 2;
        Energy[0] = Energy[1] = 1000;
        Infest[0] = Infest[1] = 0;
    }
    // Keeps the pixel position and its copy in sixteenths in step, whichever of the two the
    // drawing code reads.
    static void shipAt(int32_t p, int32_t x, int32_t y) {
        PlayerShip[p].x = x;
        PlayerShip[p].y = y;
        PlayerShip[p].fineX = x * 16;
        PlayerShip[p].fineY = y * 16;
    }
};

TEST_F(StatusBarTest, OnePlayerBarFromLeftEdge164) {
    Score[0] = 123;
    plat::fill(GetDrawTarget(), 0);
    drawStatusBar(160, 38, 0);
    EXPECT_TRUE(spriteAt(kOneL, 0, 4, 2));
    // Comparing 13 columns stops at L + 30, where the first digit of the lives is drawn over this
    // frame.
    EXPECT_TRUE(spriteAt(kOneL + 17, 0, 0, 18, 13));  // the lives overlap its right edge
    EXPECT_TRUE(spriteAt(kOneL + 30, 0, 0, 0));
    EXPECT_TRUE(spriteAt(kOneL + 46, 0, 0, 2));
    const int32_t digits[6] = {0, 0, 0, 1, 2, 3};
    for (int32_t k = 0; k < 6; ++k) EXPECT_TRUE(spriteAt(kOneL + 80 + 16 * k, 0, 0, digits[k])) << k;
    // A further 0 stands behind the six score digits, so 123 reads as 0001230.
    EXPECT_TRUE(spriteAt(kOneL + 176, 0, 0, 0));
    for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(spriteAt(kOneL + 16 * i, 20, 5, i)) << i;
    // The compass spans 364..411.
    EXPECT_TRUE(spriteAt(kOneC, 16, 0, 10));
    EXPECT_TRUE(spriteAt(kOneC + 32, 16, 0, 11));
    EXPECT_TRUE(spriteAt(kOneC + 16, 0, 0, 12));
    EXPECT_TRUE(spriteAt(kOneC + 16, 32, 0, 13));
}

TEST_F(StatusBarTest, TwoPlayerBarsAndBadges) {
    PlayerCount = 2;
    ASSERT_TRUE(framesDiffer(4, 2, 4, 9));
    drawStatusBar(350, 38, 1);
    drawStatusBar(0, 38, 0);
    EXPECT_TRUE(spriteAt(354, 0, 4, 9));
    EXPECT_TRUE(spriteAt(4, 0, 4, 2));
    EXPECT_TRUE(spriteAt(554, 16, 0, 10));
    EXPECT_TRUE(spriteAt(204, 16, 0, 10));
    // The blink takes one step per drawn bar, so two bars in a frame advance it twice as fast as
    // one.
    EXPECT_EQ(barBlink, 2);
}

TEST_F(StatusBarTest, PlayerOutShowsNoLives) {
    // -1 is the out state: the display shows 00 instead of a negative number, and the draw call
    // also writes the energy back to 0.
    Lives[0] = -1;
    drawStatusBar(160, 38, 0);
    EXPECT_TRUE(spriteAt(kOneL + 30, 0, 0, 0));
    EXPECT_TRUE(spriteAt(kOneL + 46, 0, 0, 0));
    EXPECT_EQ(Energy[0], 0);
}

struct MeterCase {
    int32_t energy;
    int32_t lastLit;  // last x of the meter relative to L, -1 for none
};

std::ostream& operator<<(std::ostream& out, const MeterCase& c) {
    out << "energy " << c.energy << ": ";
    return c.lastLit < 0 ? out << "none lit" : out << "lit to " << c.lastLit;
}

class EnergyMeterTest : public StatusBarTest, public ::testing::WithParamInterface<MeterCase> {};

// The last lit pixel is 65 + energy / 8 with the fraction dropped: 7 still lights pixel 65, 8
// reaches 66, 500 reaches 65 + 62 and 1000 reaches 190, the end of the scale line. Zero is a case
// of its own and lights nothing.
TEST_P(EnergyMeterTest, LengthIsEnergyOverEight) {
    const MeterCase c = GetParam();
    Energy[0] = c.energy;
    drawStatusBar(160, 38, 0);
    for (int32_t y = 25; y <= 29; ++y) {
        if (c.lastLit >= 0) {
            EXPECT_EQ(screenPixel(kOneL + 65, y), 10);
            EXPECT_EQ(screenPixel(kOneL + c.lastLit, y), 10);
        }
        EXPECT_EQ(screenPixel(kOneL + (c.lastLit >= 0 ? c.lastLit + 1 : 65), y), 0);
    }
    EXPECT_EQ(screenPixel(kOneL + 65, 30), 0);
    EXPECT_EQ(screenPixel(kOneL + 65, 32), 255);
    EXPECT_EQ(screenPixel(kOneL + 190, 32), 255);
    EXPECT_EQ(screenPixel(kOneL + 191, 32), 0);
}

INSTANTIATE_TEST_SUITE_P(Lengths, EnergyMeterTest,
                         ::testing::Values(MeterCase{1000, 190}, MeterCase{500, 65 + 62},
                                           MeterCase{7, 65}, MeterCase{8, 66}, MeterCase{0, -1}), testing::CaseName());

TEST_F(StatusBarTest, InfestMeterLengthAndScale) {
    // 999 / 8 is 124. A value of 1000 would count as a loss, as in ContinuePromptAfterALoss.
    Infest[0] = 999;
    drawStatusBar(160, 38, 0);
    for (int32_t y = 45; y <= 49; ++y) {
        EXPECT_EQ(screenPixel(kOneL + 65 + 124, y), 25);
        EXPECT_EQ(screenPixel(kOneL + 65 + 125, y), 0);
    }
    EXPECT_EQ(screenPixel(kOneL + 65, 52), 255);
    EXPECT_EQ(screenPixel(kOneL + 190, 52), 255);
}

struct BlinkCase {
    int32_t blinkBefore;
    int32_t infest, energy;
    uint8_t infestColour, energyColour;
};

std::ostream& operator<<(std::ostream& out, const BlinkCase& c) {
    return out << "blink " << c.blinkBefore << " infest " << c.infest << " energy " << c.energy << ": colours "
               << int(c.infestColour) << " and " << int(c.energyColour);
}

class MeterBlinkTest : public StatusBarTest, public ::testing::WithParamInterface<BlinkCase> {};

// The counter steps before the colour is chosen, so starting at 15 draws with 16 and flashes,
// while starting at 30 wraps to 0 and does not. A meter must also be past its own threshold to
// flash in 255: infestation above 750, energy below 250. At exactly 750 and 250 the plain colours
// 25 and 10 stay.
TEST_P(MeterBlinkTest, FlashWhileBlinkAboveFifteen) {
    const BlinkCase c = GetParam();
    barBlink = c.blinkBefore;
    Infest[0] = c.infest;
    Energy[0] = c.energy;
    drawStatusBar(160, 38, 0);
    EXPECT_EQ(screenPixel(kOneL + 65, 47), c.infestColour);
    EXPECT_EQ(screenPixel(kOneL + 65, 27), c.energyColour);
}

INSTANTIATE_TEST_SUITE_P(Colours, MeterBlinkTest,
                         ::testing::Values(BlinkCase{15, 751, 249, 255, 255},  // blinks to 16
                                           BlinkCase{14, 751, 249, 25, 10},    // blinks to 15
                                           BlinkCase{15, 750, 250, 25, 10},
                                           BlinkCase{29, 1000, 1, 255, 255},
                                           BlinkCase{30, 1000, 1, 25, 10}), testing::CaseName());  // wraps to 0

TEST_F(StatusBarTest, BlinkWrapsAfterThirty) {
    barBlink = 30;
    drawStatusBar(160, 38, 0);
    EXPECT_EQ(barBlink, 0);
}

TEST_F(StatusBarTest, ContinuePromptAfterALoss) {
    // Negative energy is a loss, here with lives to spare, so the same draw call marks the ship as
    // down and shows the prompt.
    Energy[0] = -1;
    drawStatusBar(160, 38, 0);
    EXPECT_EQ(ShipDown[0], 1);
    EXPECT_TRUE(spriteAt(kOneL + 50, 260, 5, 4));
    EXPECT_TRUE(spriteAt(kOneL + 66, 260, 5, 5, 14));
    for (int32_t i = 0; i < 6; ++i) EXPECT_TRUE(spriteAt(kOneL + 80 + 16 * i, 260, 5, 8 + i)) << i;

    ClearDrawTarget();
    PlayerCount = 2;
    // A loss through infestation at 1000 uses frames 6 and 7 in place of 4 and 5.
    Infest[1] = 1000;
    drawStatusBar(350, 38, 1);
    EXPECT_TRUE(spriteAt(354 + 50, 260, 5, 6));
    EXPECT_TRUE(spriteAt(354 + 66, 260, 5, 7, 14));
}

TEST_F(StatusBarTest, NoPromptForTheLastLife) {
    // With 0 lives left the draw call takes the count to -1 itself. The blank area covers the
    // prompt's full width, from 50 to 80 + 6 * 16 = 176.
    Lives[0] = 0;
    Energy[0] = -1;
    drawStatusBar(160, 38, 0);
    EXPECT_EQ(Lives[0], -1);
    EXPECT_TRUE(areaBlank(kOneL + 50, 260, kOneL + 176, 276));
}

struct ArrowCase {
    int32_t dx, dy;  // ship minus Vrillox, pixels
    bool left, right, up, down;
};

std::ostream& operator<<(std::ostream& out, const ArrowCase& c) {
    out << "dx " << c.dx << " dy " << c.dy << ":";
    if (!c.left && !c.right && !c.up && !c.down) out << " no arrow";
    if (c.left) out << " left";
    if (c.right) out << " right";
    if (c.up) out << " up";
    if (c.down) out << " down";
    return out;
}

class CompassArrowTest : public StatusBarTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(CompassArrowTest, LitBeyondSeventyFivePixels) {
    const ArrowCase c = GetParam();
    ASSERT_TRUE(framesDiffer(0, 10, 0, 14));
    // Slot 3 is used with a count of 1, so the search must pass empty records rather than stop
    // after the first vrilloxCount of them.
    vrilloxTable[3] = {50, 62, 0, LIVE_VRILLOX};
    vrilloxCount = 1;
    // The offsets are ship minus target, so a positive dx means the target lies to the left. 75
    // keeps the arrow dark and 76 lights it. The axes are judged separately: 100, -100 lights left
    // and down together.
    shipAt(0, 16 * 50 + c.dx, 16 * 62 + c.dy);
    drawCompass(160, 38, 0);
    EXPECT_TRUE(spriteAt(kOneC, 16, 0, c.left ? 14 : 10));
    EXPECT_TRUE(spriteAt(kOneC + 32, 16, 0, c.right ? 15 : 11));
    EXPECT_TRUE(spriteAt(kOneC + 16, 0, 0, c.up ? 16 : 12));
    EXPECT_TRUE(spriteAt(kOneC + 16, 32, 0, c.down ? 17 : 13));
}

INSTANTIATE_TEST_SUITE_P(Distances, CompassArrowTest,
                         ::testing::Values(ArrowCase{75, 0, false, false, false, false},
                                           ArrowCase{76, 0, true, false, false, false},
                                           ArrowCase{-75, 0, false, false, false, false},
                                           ArrowCase{-76, 0, false, true, false, false},
                                           ArrowCase{0, 76, false, false, true, false},
                                           ArrowCase{0, -76, false, false, false, true},
                                           ArrowCase{100, -100, true, false, false, true}), testing::CaseName());

TEST_F(StatusBarTest, CompassPointsAtTheNearestVrillox) {
    shipAt(0, 1000, 1000);
    vrilloxTable[0] = {0, 0, 0, LIVE_VRILLOX};         // far, up-left
    vrilloxTable[1] = {100, 100, 0, 0};                // free: ignored
    vrilloxTable[5] = {72, 62, 0, LIVE_VRILLOX};       // 152 right, 8 up
    vrilloxTable[6] = {53, 62, 0, LIVE_VRILLOX};       // 152 left, 8 up: a tie, loses
    vrilloxCount = 3;
    // Equal distances keep the earlier record, so slot 5 wins and the right arrow lights. The 8
    // pixels up stay under the 75 pixel limit.
    drawCompass(160, 38, 0);
    EXPECT_TRUE(spriteAt(kOneC, 16, 0, 10));
    EXPECT_TRUE(spriteAt(kOneC + 32, 16, 0, 15));
    EXPECT_TRUE(spriteAt(kOneC + 16, 0, 0, 12));
}

struct WayBackCase {
    int32_t x, y;
    bool left, right, down;
};

std::ostream& operator<<(std::ostream& out, const WayBackCase& c) {
    out << "ship at " << c.x << "," << c.y << ":";
    if (!c.left && !c.right && !c.down) out << " no arrow";
    if (c.left) out << " left";
    if (c.right) out << " right";
    if (c.down) out << " down";
    return out;
}

class WayBackTest : public StatusBarTest, public ::testing::WithParamInterface<WayBackCase> {};

// Left lights only once the ship's cell passes the map width of 128: 2063 >> 4 is 128 and stays
// dark, 2064 >> 4 is 129. On the low side -1 already lights right and down.
TEST_P(WayBackTest, StageOneArrowsLeadOntoTheMap) {
    const WayBackCase c = GetParam();
    Stage = 1;
    vrilloxTable[0] = {0, 0, 0, LIVE_VRILLOX};  // ignored on the planet
    shipAt(0, c.x, c.y);
    drawCompass(160, 38, 0);
    EXPECT_TRUE(spriteAt(kOneC, 16, 0, c.left ? 14 : 10));
    EXPECT_TRUE(spriteAt(kOneC + 32, 16, 0, c.right ? 15 : 11));
    EXPECT_TRUE(spriteAt(kOneC + 16, 0, 0, 12));
    EXPECT_TRUE(spriteAt(kOneC + 16, 32, 0, c.down ? 17 : 13));
}

INSTANTIATE_TEST_SUITE_P(Places, WayBackTest,
                         ::testing::Values(WayBackCase{-1, -1, false, true, true},
                                           WayBackCase{0, 0, false, false, false},
                                           WayBackCase{128 * 16 + 15, 500, false, false, false},
                                           WayBackCase{129 * 16, 500, true, false, false}), testing::CaseName());

TEST_F(StatusBarTest, StageTwoHasDarkArrowsAndNoCounter) {
    Stage = 2;
    shipAt(0, 1000, 1000);
    drawCompass(160, 38, 0);
    EXPECT_TRUE(spriteAt(kOneC, 16, 0, 10));
    EXPECT_TRUE(spriteAt(kOneC + 16, 32, 0, 13));
    EXPECT_TRUE(areaBlank(kOneC + 8, 51, kOneC + 40, 67));
}

struct CounterCase {
    int32_t stage;
    int32_t vrillox, quota, released;
    int32_t tens, ones;
};

std::ostream& operator<<(std::ostream& out, const CounterCase& c) {
    return out << "stage " << c.stage << ", " << c.vrillox << " Vrillox, quota " << c.quota << ", released "
               << c.released << ": shows " << c.tens << c.ones;
}

class CompassCounterTest : public StatusBarTest, public ::testing::WithParamInterface<CounterCase> {};

// Stage 3 shows the Vrillox count, stage 1 the quota less those released: 10 - 7 shows 03. Results
// outside 0 to 99 are clamped, so 10 - 12 shows 00 and 150 shows 99.
TEST_P(CompassCounterTest, TwoDigitsClamped) {
    const CounterCase c = GetParam();
    Stage = c.stage;
    vrilloxCount = c.vrillox;
    invaderQuota = c.quota;
    invadersReleased = c.released;
    drawCompass(160, 38, 0);
    EXPECT_TRUE(spriteAt(kOneC + 8, 51, 0, c.tens));
    EXPECT_TRUE(spriteAt(kOneC + 24, 51, 0, c.ones));
}

INSTANTIATE_TEST_SUITE_P(Counts, CompassCounterTest,
                         ::testing::Values(CounterCase{3, 42, 0, 0, 4, 2}, CounterCase{3, 100, 0, 0, 9, 9},
                                           CounterCase{1, 5, 10, 7, 0, 3}, CounterCase{1, 0, 10, 12, 0, 0},
                                           CounterCase{1, 0, 150, 0, 9, 9}), testing::CaseName());

TEST_F(StatusBarTest, EnemiesAliveCountedInStageOneOnly) {
    const int32_t kinds[] = {ENEMY_CARRIER, ENEMY_INVADER_3, ENEMY_SHRAPNEL, ENEMY_LIFEBUG, 43, 0};
    for (int32_t i = 0; i < 6; ++i) enemies[i * 20].kind = kinds[i];
    // 77 cannot come from the six records filled here, so its survival in stage 3 shows that no
    // recount took place. In stage 1 the recount replaces it.
    enemiesAlive = 77;
    Stage = 3;
    drawCompass(160, 38, 0);
    EXPECT_EQ(enemiesAlive, 77);
    Stage = 1;
    drawCompass(160, 38, 0);
    EXPECT_EQ(enemiesAlive, 3);
}

struct DotCase {
    int32_t otherDx, otherDy;  // other ship minus own, pixels
    int32_t dotX, dotY;        // relative to (L + 216, 16), or -1: no dot
};

std::ostream& operator<<(std::ostream& out, const DotCase& c) {
    out << "partner at dx " << c.otherDx << " dy " << c.otherDy << ": ";
    return c.dotX < 0 ? out << "no dot" : out << "dot at " << c.dotX << "," << c.dotY;
}

class PartnerDotTest : public StatusBarTest, public ::testing::WithParamInterface<DotCase> {};

// The dot area is 16 pixels square. A partner 1024 to the right gives 1024 * 15 / 128 = 120, then
// 120 >> 4 = 7, then 7 + 8 = 15, the last column; 1100 gives 16 and draws nothing. On the other
// side -200 gives -23, then -2, then 6.
TEST_P(PartnerDotTest, MapScaledIntoTheCompass) {
    const DotCase c = GetParam();
    PlayerCount = 2;
    shipAt(0, 1000, 1000);
    shipAt(1, 1000 + c.otherDx, 1000 + c.otherDy);
    drawStatusBar(0, 38, 0);
    const int32_t L = 4;
    int32_t lit = 0;
    // Scans the whole square instead of one pixel, so a stray or doubled dot also fails.
    for (int32_t y = 16; y < 32; ++y)
        for (int32_t x = L + 216; x < L + 232; ++x)
            if (screenPixel(x, y) != 0) {
                ++lit;
                EXPECT_EQ(x, L + 216 + c.dotX);
                EXPECT_EQ(y, 16 + c.dotY);
                EXPECT_EQ(screenPixel(x, y), 187);
            }
    EXPECT_EQ(lit, c.dotX < 0 ? 0 : 1);
}

// On a 128-wide map: ((d * 15 / 128) >> 4) + 8, truncation first, then floor.
INSTANTIATE_TEST_SUITE_P(Offsets, PartnerDotTest,
                         ::testing::Values(DotCase{0, 0, 8, 8}, DotCase{1024, 0, 15, 8},
                                           DotCase{1100, 0, -1, -1}, DotCase{-1, 0, 8, 8},
                                           DotCase{-200, 0, 6, 8}, DotCase{0, -1100, 8, 0}, DotCase{0, -1200, -1, -1}),
                         testing::CaseName());

TEST_F(StatusBarTest, NoPartnerDotForADownPartner) {
    PlayerCount = 2;
    shipAt(0, 1000, 1000);
    shipAt(1, 1000, 1000);
    ShipDown[1] = 1;
    drawStatusBar(0, 38, 0);
    EXPECT_TRUE(areaBlank(4 + 216, 16, 4 + 232, 32));
}

class RadarTest : public StatusBarTest {};

// Pixel 1024 is cell 64, and two cells share a radar pixel, so the ship's mark centres on 430 +
// 32, 32.
TEST_F(RadarTest, ScaleTwoOnA128Map) {
    Stage = 1;
    shipAt(0, 1024, 1024);
    drawRadar();
    const int32_t cx = 430 + 32;
    for (int32_t d = -3; d <= 3; ++d) {
        EXPECT_EQ(screenPixel(cx + d, 32 + d), 29) << d;
        EXPECT_EQ(screenPixel(cx + d, 32 - d), 29) << d;
    }
    // A dark pixel beside the centre tells two crossing diagonals from a filled block.
    EXPECT_EQ(screenPixel(cx + 1, 32), 0);
    for (int32_t x = 430; x <= 494; ++x) {
        EXPECT_EQ(screenPixel(x, 0), 255);
        EXPECT_EQ(screenPixel(x, 64), 255);
    }
    for (int32_t y = 0; y <= 64; ++y) {
        EXPECT_EQ(screenPixel(430, y), 255);
        EXPECT_EQ(screenPixel(494, y), 255);
    }
}

TEST_F(RadarTest, OneCellPerPixelOnA64Map) {
    // Two players move the radar from 430 to 280. The 64 columns need no halving but the 128 rows
    // do, so cell 10,20 lands on 10,10.
    ASSERT_TRUE(allocateTileMap(64, 128));
    std::fill(mapCells, mapCells + 64 * 128, TILE_EMPTY);
    PlayerCount = 2;
    shipAt(1, 16 * 10, 16 * 20);
    ShipDown[0] = 1;
    drawRadar();
    EXPECT_EQ(screenPixel(280 + 10, 10), 187);  // row 20 / 2 = 10
    EXPECT_EQ(screenPixel(280 + 13, 13), 187);
    EXPECT_EQ(screenPixel(280 + 64, 30), 255);
}

TEST_F(RadarTest, EnemyDotsByKind) {
    struct DotKind {
        int32_t kind;
        uint8_t colour;
    };
    const DotKind kinds[] = {{ENEMY_CARRIER, 192}, {ENEMY_SPIKER, 197}, {ENEMY_SPIKER_3, 197},
                             {ENEMY_ORB, 17},      {ENEMY_INVADER_2, 30}, {ENEMY_LIFEBUG, 254},
                             {ENEMY_SPLINTER, 0},  {ENEMY_SHRAPNEL, 0},  {44, 0}};
    ShipDown[0] = 1;
    int32_t i = 0;
    for (const DotKind& k : kinds) {
        enemies[i].kind = k.kind;
        // Cell 2 * (2 + 3 * i) halves to radar column 2 + 3 * i, leaving two dark pixels between
        // dots. Colour 0 in the table means that no dot is expected.
        enemies[i].x = 16 * 2 * (2 + 3 * i);
        enemies[i].y = 16 * 2 * 10;
        ++i;
    }
    drawRadar();
    i = 0;
    for (const DotKind& k : kinds) {
        EXPECT_EQ(screenPixel(430 + 2 + 3 * i, 10), k.colour) << k.kind;
        ++i;
    }
}

TEST_F(RadarTest, ShipsNearTheTopAreNotMarked) {
    // The mark reaches 3 pixels up, so from row 3 it would touch the frame at row 0. At row 4 its
    // top is row 1, and it is drawn.
    shipAt(0, 1024, 16 * 2 * 3);  // fy = 3: not above 3
    drawRadar();
    EXPECT_TRUE(areaBlank(431, 1, 494, 64));
    shipAt(0, 1024, 16 * 2 * 3 + 32);
    drawRadar();
    EXPECT_EQ(screenPixel(462, 4), 29);
}

}  // namespace
}  // namespace vx
