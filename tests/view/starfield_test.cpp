/*
 * Checks drawStarfield by placing single stars, drawing a frame and reading back the star records
 * and the pixels. Positions and velocities count in sixteenths of a pixel, so a star at 100 * 16
 * lights pixel 100. The call both moves and draws the stars of one set, steered by globals such as
 * the ship velocities, PlayerCount, Paused, Stage and GameScreen. The fixture lays a quiet state
 * over the base set-up, and a test then changes just the values it is about.
 */
#include "view/starfield.h"

#include <gtest/gtest.h>

#include <ostream>

#include "actors/player_ship.h"
#include "core/game_status.h"
#include "tests/case_names.h"
#include "tests/view/test_support.h"

namespace vx {
namespace {

using testing::areaBlank;
using testing::screenPixel;

// Every star parked and the ships standing still, so a test sees only the
// star it places.
class StarfieldTest : public testing::ViewTest {
protected:
    void SetUp() override {
        testing::ViewTest::SetUp();
        testing::hideStars();
        for (PlayerShipRecord& ship : PlayerShip) ship.vx = ship.vy = 0;
    }
};

struct EdgeCase {
    int32_t px, py;
    bool drawn;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EdgeCase; without it a failed case prints raw bytes.
std::ostream& operator<<(std::ostream& out, const EdgeCase& c) {
    return out << "star at " << c.px << "," << c.py << (c.drawn ? ": drawn" : ": hidden");
}

class StarEdgeTest : public StarfieldTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(StarEdgeTest, WindowTestIsStrictOnAllSides) {
    const EdgeCase c = GetParam();
    starfield[5][0] = {c.px * 16, c.py * 16, 1};
    // The far bounds are left + 16 * (columns + 1) and top + 16 * (rows + 1), here 624 and 464. A
    // star on a bound is hidden, one pixel inside it shows.
    drawStarfield(0, 64, 38, 24, 0, 0);
    EXPECT_EQ(screenPixel(c.px, c.py), c.drawn ? 255 : 0);
}

INSTANTIATE_TEST_SUITE_P(Edges, StarEdgeTest,
                         ::testing::Values(EdgeCase{0, 200, false}, EdgeCase{1, 200, true},
                                           EdgeCase{623, 200, true}, EdgeCase{624, 200, false},
                                           EdgeCase{300, 64, false}, EdgeCase{300, 65, true},
                                           EdgeCase{300, 463, true}, EdgeCase{300, 464, false}), testing::CaseName());

TEST_F(StarfieldTest, RightSplitHalfEdges) {
    starfield[0][1] = {320 * 16, 200 * 16, 0};
    starfield[1][1] = {321 * 16, 201 * 16, 0};
    starfield[2][1] = {639 * 16, 202 * 16, 0};
    // The right half starts at 320 and ends at 320 + 16 * 20 = 640, so pixel 639 still shows. Star
    // positions count from the screen's left edge, not the window's.
    drawStarfield(320, 64, 19, 24, 1, 1);
    EXPECT_EQ(screenPixel(320, 200), 0);
    EXPECT_EQ(screenPixel(321, 201), 255);
    EXPECT_EQ(screenPixel(639, 202), 255);
}

TEST_F(StarfieldTest, StarAtSkyEdgeStaysUntilItPassesBeyond) {
    starfield[0][0] = {16000, 16000, 0};
    drawStarfield(0, 64, 38, 24, 0, 0);
    EXPECT_EQ(starfield[0][0].x, 16000);
    EXPECT_EQ(starfield[0][0].y, 16000);

    PlayerShip[0].vx = -2;  // layer 0 drifts by +1
    // -2 >> 1 is -1, and subtracting it moves the star to 16001, past the edge, so 16000 comes off
    // and leaves 1.
    drawStarfield(0, 64, 38, 24, 0, 0);
    EXPECT_EQ(starfield[0][0].x, 1);
}

TEST_F(StarfieldTest, DriftByDepthWithArithmeticShifts) {
    PlayerShip[0].vx = 32;
    PlayerShip[0].vy = -17;
    starfield[0][0] = {8000, 8000, 0};
    starfield[1][0] = {8000, 8000, 1};
    starfield[2][0] = {8000, 8000, 2};
    // The shift is the layer plus one: 32 gives 16, 8 and 4. Negative values round down, so -17
    // gives -9, -5 and -3, where division would give -8, -4 and -2.
    drawStarfield(0, 64, 38, 24, 0, 0);
    EXPECT_EQ(starfield[0][0].x, 8000 - 16);
    EXPECT_EQ(starfield[0][0].y, 8000 + 9);  // -17 >> 1 is -9
    EXPECT_EQ(starfield[1][0].x, 8000 - 8);
    EXPECT_EQ(starfield[1][0].y, 8000 + 5);
    EXPECT_EQ(starfield[2][0].x, 8000 - 4);
    EXPECT_EQ(starfield[2][0].y, 8000 + 3);
    // The other set stands still.
    EXPECT_EQ(starfield[0][1].x, 16000);
}

TEST_F(StarfieldTest, WrapsOnceEachWay) {
    PlayerShip[0].vx = 64;
    PlayerShip[0].vy = -64;
    starfield[0][0] = {10, 15990, 0};
    drawStarfield(0, 64, 38, 24, 0, 0);
    EXPECT_EQ(starfield[0][0].x, 10 - 32 + 16000);
    EXPECT_EQ(starfield[0][0].y, 15990 + 32 - 16000);
}

struct DriftCase {
    int32_t players;
    int32_t set, split;
    int32_t expectedShift;  // fine units a layer-0 star moves left
};

std::ostream& operator<<(std::ostream& out, const DriftCase& c) {
    return out << c.players << (c.players == 1 ? " player" : " players") << ", set " << c.set
               << (c.split ? ", split" : ", shared") << ": shift " << c.expectedShift;
}

class StarDriftTest : public StarfieldTest, public ::testing::WithParamInterface<DriftCase> {};

TEST_P(StarDriftTest, VelocityByLayout) {
    const DriftCase c = GetParam();
    PlayerCount = c.players;
    PlayerShip[0].vx = 32;
    PlayerShip[1].vx = 64;
    starfield[0][c.set] = {8000, 8000, 0};
    // Two ships sharing a view add up, (32 + 64) >> 1 = 48. Split halves follow the ship with the
    // set's number, so set 1 gives 64 >> 1 = 32.
    drawStarfield(0, 64, 18, 24, c.set, c.split);
    EXPECT_EQ(8000 - starfield[0][c.set].x, c.expectedShift);
}

INSTANTIATE_TEST_SUITE_P(Layouts, StarDriftTest,
                         ::testing::Values(DriftCase{1, 0, 0, 16},    // one player: ship 1 only
                                           DriftCase{1, 0, 1, 16},
                                           DriftCase{2, 0, 0, 48},    // shared or single view: both ships
                                           DriftCase{2, 1, 0, 48},
                                           DriftCase{2, 0, 1, 16},    // split halves: their own ship
                                           DriftCase{2, 1, 1, 32}), testing::CaseName());

TEST_F(StarfieldTest, PausedStarsStandStillButShow) {
    Paused = 1;
    PlayerShip[0].vx = 64;
    starfield[0][0] = {100 * 16, 100 * 16, 0};
    drawStarfield(0, 64, 38, 24, 0, 0);
    EXPECT_EQ(starfield[0][0].x, 1600);
    EXPECT_EQ(screenPixel(100, 100), 255);
}

TEST_F(StarfieldTest, NoSkyInTheMazeDuringPlayOnly) {
    Stage = 2;
    PlayerShip[0].vx = 64;
    starfield[0][0] = {100 * 16, 100 * 16, 0};
    drawStarfield(0, 64, 38, 24, 0, 0);
    EXPECT_EQ(starfield[0][0].x, 1600);
    EXPECT_TRUE(areaBlank(0, 0, 640, 480));

    // The same star, still at 1600, now moves 32 units. It shows at pixel 98, not 100, so the move
    // comes before the drawing.
    GameScreen = SCREEN_TITLE;
    drawStarfield(0, 0, 38, 28, 0, 0);
    EXPECT_EQ(starfield[0][0].x, 1600 - 32);
    EXPECT_EQ(screenPixel(98, 100), 255);
}

}  // namespace
}  // namespace vx
