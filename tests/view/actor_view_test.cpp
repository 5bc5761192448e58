/*
 * Draws ships, shots, enemies and effects into the draw target and reads the pixels back. The
 * tests fill the global records directly, call draw() with the camera at world pixel (1000, 1000),
 * and compare the screen with the sprite sheet. With that camera a world position lands at screen
 * x - 1000 + 320 and y - 1000 + 272, which is where the expected positions come from. Drawing adds
 * to what is already on the screen, so tests that draw repeatedly clear the target when an earlier
 * picture would disturb the check.
 */
#include "view/actor_view.h"

#include <gtest/gtest.h>

#include <ostream>

#include "actors/effects.h"
#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "actors/shots.h"
#include "core/game_status.h"
#include "tests/case_names.h"
#include "tests/view/test_support.h"

namespace vx {
namespace {

using testing::areaBlank;
using testing::framesDiffer;
using testing::screenPixel;
using testing::spriteAt;

// One player, ship 1 at world pixel (1000, 1000) heading right, the camera on it.
class ActorViewTest : public testing::ViewTest {
protected:
    // The base set-up runs first, so the values set here are the ones that hold when the test
    // starts.
    void SetUp() override {
        testing::ViewTest::SetUp();
        PlayerCount = 1;
        Lives[0] = 2;
        placeAt(PlayerShip[0], 1000, 1000);
        PlayerShip[0].dirX = 64;
        PlayerShip[0].dirY = 0;
    }
    // Sets both forms of the position together; the fine one counts sixteenths of a pixel, so 1000
    // becomes 16000.
    static void placeAt(PlayerShipRecord& ship, int32_t x, int32_t y) {
        ship.x = x;
        ship.y = y;
        ship.fineX = x * 16;
        ship.fineY = y * 16;
    }
    void draw() { drawActors(1000, 1000, 0, 64, 38, 24); }
};

// The line's length is the direction >> 3: 64 gives 8 pixels, from 328 to 336. It is two pixels
// thick, reaching one pixel up and left, so columns 327 to 336 and rows 279 to 280 are lit.
TEST_F(ActorViewTest, ShipAtWindowMiddleWithTwoPixelHeading) {
    draw();
    // The sprite covers 320..335; the line runs from (328, 280) to (336, 280).
    EXPECT_EQ(screenPixel(336, 280), 255);
    EXPECT_EQ(screenPixel(336, 279), 255);
    EXPECT_EQ(screenPixel(337, 280), 0);
    EXPECT_EQ(screenPixel(336, 281), 0);
    EXPECT_EQ(screenPixel(327, 280), 255);
    EXPECT_EQ(screenPixel(327, 279), 255);

    ClearDrawTarget();
    PlayerShip[0].dirX = 0;
    PlayerShip[0].dirY = 0;  // the line shrinks to its 2 x 2 start
    draw();
    for (int32_t dy = 0; dy < 16; ++dy)
        for (int32_t dx = 0; dx < 16; ++dx) {
            const bool line = (dx == 7 || dx == 8) && (dy == 7 || dy == 8);
            const uint8_t want = line ? 255 : testing::sheetPixel(4, 0, dx, dy);
            EXPECT_EQ(screenPixel(320 + dx, 272 + dy), want) << dx << "," << dy;
        }
}

// Rounding toward zero would give -5 and end the line one pixel short, leaving (321, 273) without
// it.
TEST_F(ActorViewTest, HeadingLineWithNegativeDirection) {
    PlayerShip[0].dirX = -45;  // -45 >> 3 is -6
    PlayerShip[0].dirY = -45;
    draw();
    EXPECT_EQ(screenPixel(322, 274), 255);
    EXPECT_EQ(screenPixel(321, 273), 255);
}

TEST_F(ActorViewTest, LostOrOutShipsHideButTheirShotsShow) {
    shots[0] = {1040, 1000, 0, 0, 0, SHOT_PLAYER, 0};
    // A ship with lives left but down, then one that is out with -1 lives. The shot lies 40 pixels
    // right of the ship, at screen x 360, outside the area that must be blank.
    for (auto [lives, down] : {std::pair{2, 1}, {-1, 0}}) {
        ClearDrawTarget();
        Lives[0] = lives;
        ShipDown[0] = down;
        draw();
        EXPECT_TRUE(areaBlank(300, 260, 350, 300));
        EXPECT_TRUE(spriteAt(360, 272, 4, 1));
    }
}

TEST_F(ActorViewTest, NoShipsOutsidePlay) {
    GameScreen = SCREEN_TITLE;
    draw();
    EXPECT_TRUE(areaBlank(0, 0, 640, 480));
}

TEST_F(ActorViewTest, SecondShipOnlyInTwoPlayerGames) {
    placeAt(PlayerShip[1], 1100, 1000);
    PlayerShip[1].dirX = 64;
    Lives[1] = 1;
    draw();
    EXPECT_TRUE(areaBlank(416, 260, 440, 300));
    PlayerCount = 2;
    draw();
    EXPECT_EQ(screenPixel(436, 280), 255);
    // Only the sprite's top row is compared, because the heading line covers part of rows 7 and 8.
    for (int32_t dx = 0; dx < 16; ++dx) EXPECT_EQ(screenPixel(420 + dx, 272), testing::sheetPixel(4, 8, dx, 0));
}

struct PlaceCase {
    int32_t screenX, screenY;
    bool drawn;
};

std::ostream& operator<<(std::ostream& out, const PlaceCase& c) {
    return out << "at " << c.screenX << "," << c.screenY << (c.drawn ? ": drawn" : ": hidden");
}

class EnemyVisibilityTest : public ActorViewTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(EnemyVisibilityTest, StrictOnTheTopLeftCorner) {
    const PlaceCase c = GetParam();
    Lives[0] = -1;  // no ship in the way
    enemies[7].kind = ENEMY_ORB;
    // Turns the wanted screen position back into a world position: screen x 1 needs world x 681.
    enemies[7].x = c.screenX - 320 + 1000;
    enemies[7].y = c.screenY - 272 + 1000;
    draw();
    if (c.drawn) {
        EXPECT_TRUE(spriteAt(c.screenX, c.screenY, 2, 10));
    } else {
        EXPECT_TRUE(areaBlank(0, 0, 640, 480));
    }
}

// The pairs sit on either side of each limit: the corner must lie strictly between 0 and 624
// across and between 64 and 464 down.
INSTANTIATE_TEST_SUITE_P(Corners, EnemyVisibilityTest,
                         ::testing::Values(PlaceCase{0, 200, false}, PlaceCase{1, 200, true},
                                           PlaceCase{623, 200, true}, PlaceCase{624, 200, false},
                                           PlaceCase{300, 64, false}, PlaceCase{300, 65, true},
                                           PlaceCase{300, 463, true}, PlaceCase{300, 464, false}), testing::CaseName());

TEST_F(ActorViewTest, EveryKindItsSprite) {
    struct KindCase {
        int32_t kind, steerTimer, row, frame;
    };
    // For the lifebug the timer picks the frame: below 32 the cases fit 4 + timer / 8, so 20 gives
    // 6 and 31 gives 7, and from 32 on it is frame 3.
    const KindCase cases[] = {
        {ENEMY_CARRIER, 0, 2, 1},   {ENEMY_SPIKER, 0, 2, 2},    {ENEMY_SPIKER_2, 0, 2, 3},
        {ENEMY_SPIKER_3, 0, 2, 4},  {ENEMY_SPLINTER, 0, 2, 5},  {ENEMY_ORB, 0, 2, 10},
        {ENEMY_SHRAPNEL, 0, 2, 18}, {ENEMY_INVADER, 0, 2, 15},  {ENEMY_INVADER_2, 0, 2, 16},
        {ENEMY_INVADER_3, 0, 2, 17}, {ENEMY_LIFEBUG, 20, 4, 6}, {ENEMY_LIFEBUG, 0, 4, 4},
        {ENEMY_LIFEBUG, 31, 4, 7},  {ENEMY_LIFEBUG, 32, 4, 3},  {ENEMY_LIFEBUG, 40, 4, 3},
    };
    Lives[0] = -1;
    // If these two frames looked alike, a wrong choice between them would go unnoticed.
    ASSERT_TRUE(framesDiffer(4, 6, 4, 3));
    for (const KindCase& c : cases) {
        ClearDrawTarget();
        enemies[0] = {};
        enemies[0].kind = c.kind;
        enemies[0].steerTimer = c.steerTimer;
        enemies[0].x = 1000;
        enemies[0].y = 1000;
        draw();
        EXPECT_TRUE(spriteAt(320, 272, c.row, c.frame)) << c.kind << " " << c.steerTimer;
    }
    // The record keeps its place in the middle of the window from the last case, so an empty
    // screen can come only from the kind.
    for (int32_t kind : {32, 43, 44, 45, 46, 48}) {
        ClearDrawTarget();
        enemies[0].kind = kind;
        draw();
        EXPECT_TRUE(areaBlank(0, 0, 640, 480)) << kind;
    }
}

TEST_F(ActorViewTest, EffectsByKindAndFrame) {
    Lives[0] = -1;
    effects[3] = {1000, 1000, 0, 0, 5, EFFECT_SPARK, 2};
    draw();
    EXPECT_TRUE(spriteAt(320, 272, 2, 8));
    ClearDrawTarget();
    effects[3].kind = EFFECT_BLAST;
    // The blast's frames start at 11 in the sheet, so frame 3 is 11 + 3 = 14.
    effects[3].frame = 3;
    draw();
    EXPECT_TRUE(spriteAt(320, 272, 2, 14));
    ClearDrawTarget();
    effects[3].kind = 33;
    draw();
    EXPECT_TRUE(areaBlank(0, 0, 640, 480));
}

TEST_F(ActorViewTest, LaterLayersDrawOverEarlierOnes) {
    // Ship, then shot, then enemy, then effect, all on one spot: the effect wins.
    shots[0] = {1000, 1000, 0, 0, 0, SHOT_PLAYER, 0};
    enemies[0].kind = ENEMY_ORB;
    enemies[0].x = 1000;
    enemies[0].y = 1000;
    effects[0] = {1000, 1000, 0, 0, 5, EFFECT_BLAST, 0};
    ASSERT_TRUE(framesDiffer(2, 11, 2, 10));
    draw();
    for (int32_t dy = 0; dy < 16; ++dy)
        for (int32_t dx = 0; dx < 16; ++dx) {
            const uint8_t top = testing::sheetPixel(2, 11, dx, dy);
            // Colour 0 is see-through in a sprite, so a lower layer may show there and the pixel
            // is not compared.
            if (top != 0) {
                EXPECT_EQ(screenPixel(320 + dx, 272 + dy), top);
            }
        }
}

}  // namespace
}  // namespace vx
