// Ship control and motion, frame by frame.
#include <cstdlib>
#include <vector>

#include "actors/shots.h"
#include "platform/platform.h"
#include "tests/actors/test_support.h"

namespace vx::testing {
namespace {

// Sets the game's global state by hand, runs updateShip frame by frame, and compares the ship
// record, energy, infestation, map cells and enemies with worked-out values. Positions and speeds
// are in fine units, 16 to a pixel and 256 to a cell, and walls are tested at the ship's centre, 8
// pixels in from its position. Thrust, gravity and the full stop act on every sixth frame, so a
// test that sets thrustTick to 5 gets such a tick on its next call. The loss tests call
// checkShipLoss directly instead.
class ShipTest : public ActorsTest {
protected:
    // Ship 0 in the middle of an empty stage-3 map: no gravity, nothing near.
    void SetUp() override {
        ActorsTest::SetUp();
        makeMap({.width = 64, .height = 64, .stage = 3});
        putShip(0, 512 * 16, 512 * 16, 0);
    }
    static void hold(int32_t action, bool held) { ActionHeld[action][0] = held ? 1 : 0; }
};

// The scale is 64 and fractions are cut off, not rounded. This also bites where floating point
// falls just short of a whole number: sin 30 gives 31 and not 32, and cos 120 gives -31.
TEST(HeadingTable, CosAndSinTruncateTowardZero) {
    const struct {
        int32_t degrees, cos, sin;
    } cases[] = {{0, 64, 0},   {360, 64, 0},  {90, 0, 64},   {180, -64, 0}, {270, 0, -64},
                 {45, 45, 45}, {30, 55, 31},  {120, -31, 55}, {357, 63, -3}, {3, 63, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(headingCos(c.degrees), c.cos) << c.degrees;
        EXPECT_EQ(headingSin(c.degrees), c.sin) << c.degrees;
    }
}

TEST(HeadingTable, SignOf) {
    EXPECT_EQ(signOf(-5), -1);
    EXPECT_EQ(signOf(0), 0);
    EXPECT_EQ(signOf(7), 1);
}

// Steps are the table values divided by 16 for thrust and by 8 for shots, rounded down and not
// toward zero. The sine of -3 at 357 degrees gives -1, while the 3 at 3 degrees gives 0.
TEST_F(ShipTest, ThrustStepAndShotAtSmallHeadings) {
    const struct {
        int32_t heading, thrustX, thrustY, shotX, shotY;
    } cases[] = {{357, 3, -1, 7, -1}, {3, 3, 0, 7, 0}, {270, 0, -4, 0, -8}, {180, -4, 0, -8, 0}};
    for (const auto& c : cases) {
        resetShipState();
        resetShotState();
        putShip(0, 512 * 16, 512 * 16, c.heading);
        thrustTick[0] = 5;
        hold(ACTION_THRUST, true);
        hold(ACTION_FIRE, true);
        updateShip(0);
        EXPECT_EQ(PlayerShip[0].vx, c.thrustX) << c.heading;
        EXPECT_EQ(PlayerShip[0].vy, c.thrustY) << c.heading;
        EXPECT_EQ(shots[0].kind, SHOT_PLAYER);
        EXPECT_EQ(shots[0].vx, c.shotX) << c.heading;
        EXPECT_EQ(shots[0].vy, c.shotY) << c.heading;
    }
}

// A turn is 3 degrees a frame. 360 and 0 are separate headings that point the same way, so a full
// circle takes 120 steps and one frame more.
TEST_F(ShipTest, TurningPassesThroughBoth360And0) {
    putShip(0, 512 * 16, 512 * 16, 357);
    hold(ACTION_RIGHT, true);
    const int32_t right[] = {360, 0, 3};
    for (int32_t h : right) {
        updateShip(0);
        EXPECT_EQ(PlayerShip[0].heading, h);
        EXPECT_EQ(PlayerShip[0].dirX, headingCos(h));
        EXPECT_EQ(PlayerShip[0].dirY, headingSin(h));
    }
    hold(ACTION_RIGHT, false);
    putShip(0, 512 * 16, 512 * 16, 0);
    hold(ACTION_LEFT, true);
    for (int32_t h : {360, 357}) {
        updateShip(0);
        EXPECT_EQ(PlayerShip[0].heading, h);
    }
    hold(ACTION_RIGHT, true);  // both together cancel out
    updateShip(0);
    EXPECT_EQ(PlayerShip[0].heading, 357);
}

TEST_F(ShipTest, FullTurnTakes121Frames) {
    hold(ACTION_RIGHT, true);
    int frames = 0;
    do {
        updateShip(0);
        ++frames;
    } while (PlayerShip[0].heading != 0);
    EXPECT_EQ(frames, 121);
}

// The step of -4 would take vx from 2 to -2, but thrust that crosses zero stops there. Five frames
// then change nothing, and the next tick brings the full -4.
TEST_F(ShipTest, ThrustAgainstMotionStopsAtZero) {
    putShip(0, 512 * 16, 512 * 16, 180);  // thrust step -4 in x
    PlayerShip[0].vx = 2;
    thrustTick[0] = 5;
    hold(ACTION_THRUST, true);
    updateShip(0);
    EXPECT_EQ(PlayerShip[0].vx, 0);
    for (int i = 0; i < 5; ++i) updateShip(0);
    EXPECT_EQ(PlayerShip[0].vx, 0);
    updateShip(0);
    EXPECT_EQ(PlayerShip[0].vx, -4);
}

TEST_F(ShipTest, ThrustFromRestHasNoLimit) {
    hold(ACTION_THRUST, true);
    for (int frame = 0; frame < 600; ++frame) {
        updateShip(0);
        // The first step comes on frame 5, where (5 + 1) / 6 is 1. The last frame expects 400,
        // which is 25 pixels a frame.
        ASSERT_EQ(PlayerShip[0].vx, 4 * ((frame + 1) / 6)) << frame;
        ASSERT_EQ(PlayerShip[0].vy, 0);
    }
}

// The step is the difference of two whole pixels, so it varies at a constant speed: 8192 to 8172
// is pixel 512 to 510, a step of -2, and the next three frames step by -1. Shots are carried by
// these steps.
TEST_F(ShipTest, MotionKeepsPixelAndStepInStep) {
    PlayerShip[0].vx = -20;  // 1.25 pixels a frame to the left
    PlayerShip[0].vy = 7;
    for (int i = 0; i < 40; ++i) {
        const int32_t oldX = PlayerShip[0].x, oldY = PlayerShip[0].y;
        updateShip(0);
        EXPECT_EQ(PlayerShip[0].x, PlayerShip[0].fineX >> 4);
        EXPECT_EQ(PlayerShip[0].y, PlayerShip[0].fineY >> 4);
        EXPECT_EQ(PlayerShip[0].stepX, PlayerShip[0].x - oldX);
        EXPECT_EQ(PlayerShip[0].stepY, PlayerShip[0].y - oldY);
    }
    EXPECT_EQ(PlayerShip[0].fineX, 512 * 16 - 800);
}

// Gravity adds 1 to vy on a tick until it is 256, one cell a frame. Ticks fall on calls 1, 7 and
// 13, and the last of them must change nothing.
TEST_F(ShipTest, GravityOfStageOneUpTo256) {
    Stage = 1;
    PlayerShip[0].vy = 254;
    thrustTick[0] = 5;
    updateShip(0);
    EXPECT_EQ(PlayerShip[0].vy, 255);
    for (int i = 0; i < 5; ++i) updateShip(0);
    EXPECT_EQ(PlayerShip[0].vy, 255);
    updateShip(0);
    EXPECT_EQ(PlayerShip[0].vy, 256);
    for (int i = 0; i < 6; ++i) updateShip(0);
    EXPECT_EQ(PlayerShip[0].vy, 256);
}

TEST_F(ShipTest, NoGravityWhileThrustingOrOutsideStageOne) {
    thrustTick[0] = 5;
    updateShip(0);
    EXPECT_EQ(PlayerShip[0].vy, 0);  // stage 3
    Stage = 1;
    putShip(0, 512 * 16, 512 * 16, 0);
    thrustTick[0] = 5;
    hold(ACTION_THRUST, true);
    updateShip(0);
    EXPECT_EQ(PlayerShip[0].vy, 0);
    EXPECT_EQ(PlayerShip[0].vx, 4);
}

// The key is read on thrust ticks, and stopLatch marks a press already served. Held for 600 frames
// it is seen on 100 ticks but stops the ship once.
TEST_F(ShipTest, FullStopOncePerPress) {
    PlayerShip[0].vx = 30;
    PlayerShip[0].vy = -12;
    hold(ACTION_FULL_STOP, true);
    int stops = 0;
    for (int frame = 0; frame < 600; ++frame) {
        const int32_t before = Energy[0];
        updateShip(0);
        if (Energy[0] < before) {
            ++stops;
            // Exactly 50 works because the stop comes on the sixth frame and the first refill not
            // before the eighth.
            EXPECT_EQ(before - Energy[0], 50);
            EXPECT_EQ(PlayerShip[0].vx, 0);
            EXPECT_EQ(PlayerShip[0].vy, 0);
        }
    }
    EXPECT_EQ(stops, 1);

    // A release and new press between two thrust ticks is not seen.
    while (thrustTick[0] != 0) updateShip(0);
    hold(ACTION_FULL_STOP, false);
    updateShip(0);
    updateShip(0);
    hold(ACTION_FULL_STOP, true);
    const int32_t before = Energy[0];
    for (int i = 0; i < 12; ++i) updateShip(0);
    EXPECT_GE(Energy[0], before);
    EXPECT_EQ(stopLatch[0], 1);

    // A release seen at a tick, then a press seen at the next: a second stop.
    hold(ACTION_FULL_STOP, false);
    for (int i = 0; i < 6; ++i) updateShip(0);
    EXPECT_EQ(stopLatch[0], 0);
    hold(ACTION_FULL_STOP, true);
    const int32_t beforeSecond = Energy[0];
    for (int i = 0; i < 6; ++i) updateShip(0);
    // The bound is 49 because one refill may fall within these six frames and give a unit back.
    EXPECT_LE(Energy[0], beforeSecond - 49);
}

// 168 is the smallest number divisible by both 8 and 21, the periods of refill and wear-off, so
// energy gains 21 and infestation loses 8. The second part has more ticks of both, with the values
// already at their limits.
TEST_F(ShipTest, RefillAndWearOff) {
    Energy[0] = 500;
    Infest[0] = 100;
    for (int i = 0; i < 168; ++i) updateShip(0);
    EXPECT_EQ(Energy[0], 500 + 168 / 8);
    EXPECT_EQ(Infest[0], 100 - 168 / 21);
    Energy[0] = 1000;
    Infest[0] = 0;
    for (int i = 0; i < 100; ++i) updateShip(0);
    EXPECT_EQ(Energy[0], 1000);
    EXPECT_EQ(Infest[0], 0);
}

// The key arrives as a window message, so its mapping to the fire action is covered too. The
// second shot waits 50 frames, later ones 6 each, and the last comes at 50 + 11 * 6 = 116.
TEST_F(ShipTest, AutofireFramesOfAHeldKey) {
    std::vector<int> fired;
    WindowProc(plat::WM_KEYDOWN, plat::VK_CONTROL, 0);
    for (int frame = 0; frame < 120; ++frame) {
        const int32_t before = ShotsFired[0];
        updateShip(0);
        updateShots();
        if (ShotsFired[0] != before) fired.push_back(frame);
    }
    WindowProc(plat::WM_KEYUP, plat::VK_CONTROL, 0);
    const std::vector<int> expected = {0, 50, 56, 62, 68, 74, 80, 86, 92, 98, 104, 110, 116};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(ShotsFired[0], 13);
}

TEST_F(ShipTest, ReleaseAndPressFiresAgainAtOnce) {
    hold(ACTION_FIRE, true);
    updateShip(0);
    hold(ACTION_FIRE, false);
    updateShip(0);
    EXPECT_EQ(fireRepeat[0], 0);
    hold(ACTION_FIRE, true);
    updateShip(0);
    EXPECT_EQ(ShotsFired[0], 2);
}

// Without a free record the press is neither paid for nor counted. Once record 9 is free, fireShot
// takes it and charges 2 energy.
TEST_F(ShipTest, SixteenShotsInFlightMakeAPressDoNothing) {
    for (int i = 0; i < kShotCount; ++i) putShot(i, 0, 0);
    hold(ACTION_FIRE, true);
    updateShip(0);
    EXPECT_EQ(ShotsFired[0], 0);
    EXPECT_EQ(Energy[0], 1000);
    shots[9].kind = 0;
    fireShot(0);
    EXPECT_EQ(ShotsFired[0], 1);
    EXPECT_EQ(Energy[0], 998);
    EXPECT_EQ(shots[9].x, PlayerShip[0].x);
    EXPECT_EQ(shots[9].y, PlayerShip[0].y);
    EXPECT_EQ(shots[9].age, 0);
    EXPECT_EQ(shots[9].owner, 0);
}

// The cost of 2 is taken without a look at what is left. Energy below 0 is what makes
// checkShipLoss take the ship.
TEST_F(ShipTest, FiringMayDriveEnergyBelowZeroButNotWhileDown) {
    Energy[0] = 1;
    fireShot(0);
    EXPECT_EQ(Energy[0], -1);
    ShipDown[0] = 1;
    fireShot(0);
    EXPECT_EQ(Energy[0], -1);
    EXPECT_EQ(ShotsFired[0], 1);
}

struct TouchCase {
    uint8_t code;
    // True when the move is undone and vx reversed, false when the ship flies on into the cell.
    bool bounces;
    int32_t infest;  // added
    int32_t energy;  // after, from 900
    int32_t score;
    uint8_t cellAfter;
};

// Ship at pixel (100, 100) in cell (6, 6); the cell to its right is (7, 6).
TEST_F(ShipTest, TouchingEachCellOnTheXAxis) {
    // Growth and the block infest by the square of the speed, 64 * 64 / 32 = 128. A tank is taken
    // in passing for 100 energy and 1 point; a mine adds a fixed 700 and is used up as well.
    const TouchCase cases[] = {
        {12, true, 128, 900, 0, 12},       {15, true, 128, 900, 0, 15},  {TILE_BLOCK, true, 128, 900, 0, TILE_BLOCK},
        {TILE_TANK + 3, false, 0, 1000, 1, 0}, {TILE_MINE + 4, true, 700, 900, 0, 0}, {5, true, 0, 900, 0, 5},
        {TILE_GROUND, true, 0, 900, 0, TILE_GROUND}, {TILE_SURFACE + 2, true, 0, 900, 0, TILE_SURFACE + 2},
        {50, true, 0, 900, 0, 50},
    };
    for (const TouchCase& c : cases) {
        resetShipState();
        resetShotState();
        clearTable(tankTable);
        clearTable(mineTable);
        Score[0] = 0;
        setCell(7, 6, c.code);
        // Both tank records share the cell and must both be freed. The mine record is there in
        // each case, to show that a tank leaves it alone.
        tankTable[3] = {7, 6, 3, 24};
        tankTable[8] = {7, 6, 3, 24};
        mineTable[5] = {7, 6, 4, 57};
        putShip(0, 1600, 1600, 0);
        // Four pixels take the centre from 108 to 112, which is 7 * 16, the first pixel of column
        // 7.
        PlayerShip[0].vx = 64;
        Energy[0] = 900;
        updateShip(0);
        const PlayerShipRecord& s = PlayerShip[0];
        EXPECT_EQ(s.fineX, c.bounces ? 1600 : 1664) << int(c.code);
        EXPECT_EQ(s.vx, c.bounces ? -64 : 64) << int(c.code);
        EXPECT_EQ(s.x, s.fineX >> 4);
        EXPECT_EQ(Infest[0], c.infest) << int(c.code);
        EXPECT_EQ(Energy[0], c.energy) << int(c.code);
        EXPECT_EQ(Score[0], c.score) << int(c.code);
        EXPECT_EQ(cellAt(7, 6), c.cellAfter) << int(c.code);
        const bool tank = c.code >= TILE_TANK && c.code <= TILE_TANK + 7;
        const bool mine = c.code >= TILE_MINE;
        EXPECT_EQ(tankTable[3].live == 0, tank);
        EXPECT_EQ(tankTable[8].live == 0, tank);
        EXPECT_EQ(mineTable[5].live == 0, mine);
        setCell(7, 6, TILE_EMPTY);
    }
}

// Infestation is the sum of both squared speeds over 32, whichever axis bounced. In the second
// part that is (4096 + 64) / 32 = 130.
TEST_F(ShipTest, InfestationUsesBothVelocitiesAfterTheBounce) {
    setCell(6, 7, TILE_GROWTH + 1);  // below the ship
    putShip(0, 1600, 1600, 0);
    PlayerShip[0].vx = 0;
    PlayerShip[0].vy = 64;
    updateShip(0);
    EXPECT_EQ(PlayerShip[0].fineY, 1600);
    EXPECT_EQ(PlayerShip[0].vy, -64);
    EXPECT_EQ(Infest[0], 128);

    // Diagonal into growth to the right: the x bounce counts vy too.
    resetShipState();
    resetShotState();
    setCell(6, 7, TILE_EMPTY);
    setCell(7, 6, TILE_GROWTH);
    putShip(0, 1600, 1600, 0);
    PlayerShip[0].vx = 64;
    PlayerShip[0].vy = 8;  // stays in row 6
    updateShip(0);
    EXPECT_EQ(Infest[0], (64 * 64 + 8 * 8) / 32);
    EXPECT_EQ(PlayerShip[0].fineY, 1608);
}

// Cell (7, 6) is empty, so the x move stands. Tested against the old column, (6, 7) would be empty
// as well and the ship would slip into the block diagonally.
TEST_F(ShipTest, YAxisSeesTheColumnAfterTheXMove) {
    // Moving right and down at once: the y test uses the new column.
    setCell(7, 7, TILE_BLOCK);
    putShip(0, 1600, 1600, 0);
    PlayerShip[0].vx = 64;
    PlayerShip[0].vy = 64;
    updateShip(0);
    EXPECT_EQ(PlayerShip[0].fineX, 1664);
    EXPECT_EQ(PlayerShip[0].fineY, 1600);
    EXPECT_EQ(PlayerShip[0].vy, -64);
}

TEST_F(ShipTest, CellsOutsideTheMapAreNotTouchedOnTheXAxis) {
    putShip(0, -50 * 16, 100 * 16, 0);
    PlayerShip[0].vx = -64;
    updateShip(0);
    EXPECT_EQ(PlayerShip[0].vx, -64);
    EXPECT_EQ(PlayerShip[0].fineX, -50 * 16 - 64);
}

class StageOneGroundTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        makeMap({.width = 64, .height = 128, .stage = 1});
    }
};

// 27519 is the last position in row 107: one unit more is pixel 1720, with its centre at 1728 =
// 108 * 16. The bounce restores the position and costs the speed in energy.
TEST_F(StageOneGroundTest, GroundBandGoesOnBesideTheMap) {
    // Three cells left of the map; the centre moves from row 107 to row 108.
    putShip(0, -50 * 16, 27519, 0);
    ASSERT_EQ(((PlayerShip[0].y + 8) >> 4), 107);
    PlayerShip[0].vy = 40;
    updateShip(0);
    EXPECT_EQ(PlayerShip[0].vy, -40);
    EXPECT_EQ(PlayerShip[0].fineY, 27519);
    EXPECT_EQ(PlayerShip[0].y, 27519 >> 4);
    EXPECT_EQ(Energy[0], 960);
}

// Old and new positions both lie in the band, so each moving frame bounces and costs 5. Five calls
// are few enough to stay clear of the gravity tick on the sixth and the refill on the eighth.
TEST_F(StageOneGroundTest, InsideTheBandItBouncesEveryMovingFrame) {
    putShip(0, 100 * 16 * 16, 110 * 256, 0);  // right of the map, row 110
    PlayerShip[0].vy = 5;
    for (int i = 0; i < 4; ++i) {
        updateShip(0);
        EXPECT_EQ(PlayerShip[0].vy, i % 2 == 0 ? -5 : 5);
        EXPECT_EQ(PlayerShip[0].fineY, 110 * 256);
    }
    EXPECT_EQ(Energy[0], 980);
    PlayerShip[0].vy = 0;
    updateShip(0);
    EXPECT_EQ(Energy[0], 980);
}

// The centre would go from row 127 to 128, just below the map, and the bounce costs 200 energy.
// The flight above the map costs nothing, so 800 is left at the end.
TEST_F(StageOneGroundTest, BelowTheMapBouncesAndAboveNothingStops) {
    putShip(0, 30 * 256, 127 * 256 + 100, 0);
    PlayerShip[0].vy = 200;
    updateShip(0);
    EXPECT_EQ(PlayerShip[0].vy, -200);
    putShip(0, 30 * 256, -5 * 256, 0);
    PlayerShip[0].vy = -40;
    updateShip(0);
    EXPECT_EQ(PlayerShip[0].vy, -40);
    EXPECT_EQ(PlayerShip[0].fineY, -5 * 256 - 40);
    EXPECT_EQ(Energy[0], 800);
}

TEST_F(StageOneGroundTest, OutsideBandOnlyInStageOne) {
    Stage = 3;
    putShip(0, -50 * 16, 27519, 0);
    PlayerShip[0].vy = 40;
    updateShip(0);
    EXPECT_EQ(PlayerShip[0].vy, 40);
}

class StageTwoTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        makeMap({.width = 64, .height = 64, .stage = 2});
    }
};

// Column 61 finishes on the first call. putEnemy takes the owner last, so the spiker of player 0
// goes and the orb of player 1 stays.
TEST_F(StageTwoTest, FinishFreesHuntersOnceThenParks) {
    putShip(0, 61 * 256, 30 * 256, 0);  // top-left cell 61 > 64 - 4
    PlayerShip[0].vx = 100;
    putEnemy(0, ENEMY_SPIKER, 0, 0, 0);
    putEnemy(1, ENEMY_ORB, 0, 0, 1);
    ActionHeld[ACTION_THRUST][0] = 1;
    thrustTick[0] = 5;
    updateShip(0);
    EXPECT_EQ(PlayerShip[0].finished, 1);
    EXPECT_EQ(enemies[0].kind, 0);
    EXPECT_EQ(enemies[1].kind, ENEMY_ORB);
    EXPECT_EQ(PlayerShip[0].vx, 100);  // a finished ship cannot thrust
    putEnemy(0, ENEMY_SPIKER, 0, 0, 0);
    // After the first call 3668 units remain, about 37 frames at 100 a frame. The limit of 100
    // frames keeps a ship that never parks from hanging the test.
    const int32_t parking = 64 * 256 + 3000;
    int frames = 0;
    while (PlayerShip[0].vx != 0 && frames < 100) {
        updateShip(0);
        ++frames;
    }
    EXPECT_EQ(enemies[0].kind, ENEMY_SPIKER);  // freed only once
    EXPECT_EQ(PlayerShip[0].fineX, parking);
    EXPECT_EQ(PlayerShip[0].vy, 0);
    // Parked: nothing more runs, not even turning or firing.
    const PlayerShipRecord parked = PlayerShip[0];
    ActionHeld[ACTION_RIGHT][0] = 1;
    ActionHeld[ACTION_FIRE][0] = 1;
    for (int i = 0; i < 10; ++i) updateShip(0);
    EXPECT_EQ(PlayerShip[0].heading, parked.heading);
    EXPECT_EQ(PlayerShip[0].x, parked.x);
    EXPECT_EQ(ShotsFired[0], 0);
}

TEST_F(StageTwoTest, ParkingSkipsTheContinueCheck) {
    putShip(0, 64 * 256 + 4000, 30 * 256, 0);
    ShipDown[1] = 1;
    FunctionKeyHeld[1] = 1;
    updateShip(0);
    EXPECT_EQ(PlayerShip[0].fineX, 64 * 256 + 3000);
    EXPECT_EQ(ShipDown[1], 1);
}

// The move would end at 10, still above 0, but it is undone all the same and vx changes sign.
TEST_F(StageTwoTest, LeftWallTurnsTheShipBack) {
    putShip(0, 20, 30 * 256, 0);
    PlayerShip[0].vx = -10;
    updateShip(0);
    EXPECT_EQ(PlayerShip[0].vx, 10);
    EXPECT_EQ(PlayerShip[0].fineX, 20);
}

struct LossCase {
    int32_t stage;
    int32_t energy, infest;
    bool vrillox, invader;
};

// A ship is lost at an infestation of 1000 or with energy below 0. Infestation leaves a Vrillox in
// stage 3, an invader in stage 1 and nothing in stage 2. No life is spent yet; continuing does
// that.
TEST_F(ActorsTest, LossInEachStage) {
    const LossCase cases[] = {
        {3, 500, 1000, true, false}, {3, 500, 1500, true, false}, {3, -1, 0, false, false},
        {1, 500, 1000, false, true}, {1, -1, 400, false, false},  {2, 500, 1000, false, false},
    };
    for (const LossCase& c : cases) {
        resetAllState();
        makeMap({.width = 64, .height = 128, .stage = c.stage});
        Lives[0] = 2;
        seedRandom(99);
        putShip(0, 100 * 16 + 5, 40 * 16 + 3, 0);
        PlayerShip[0].vx = 33;
        PlayerShip[0].vy = -7;
        Energy[0] = c.energy;
        Infest[0] = c.infest;
        checkShipLoss(0);
        EXPECT_EQ(ShipDown[0], 1) << c.stage;
        EXPECT_EQ(Lives[0], 2);
        EXPECT_EQ(PlayerShip[0].vx, 0);
        EXPECT_EQ(PlayerShip[0].vy, 0);
        EXPECT_EQ(Infest[0], std::min(c.infest, 1000));
        EXPECT_EQ(vrilloxCount, c.vrillox ? 1 : 0) << c.stage;
        if (c.vrillox) {
            EXPECT_EQ(vrilloxTable[0].live, 5);
            EXPECT_EQ(vrilloxTable[0].x, 6);
            // The cell is that of the top-left pixel, 40 >> 4 = 2. The centre, at 48, would be in
            // row 3.
            EXPECT_EQ(vrilloxTable[0].y, 2);
            EXPECT_EQ(cellAt(6, 2), 5);
        }
        EXPECT_EQ(enemies[0].kind, c.invader ? ENEMY_INVADER : 0) << c.stage;
        if (c.invader) {
            // Seeding again replays the draw, which has to be the first one checkShipLoss makes.
            seedRandom(99);
            EXPECT_EQ(enemies[0].param, (random(64 - 10) + 5) * 16);
            EXPECT_EQ(enemies[0].fineX, 100 * 16 + 5);
            EXPECT_EQ(enemies[0].fineY, 40 * 16 + 3);
            EXPECT_EQ(enemies[0].x, 100);
            EXPECT_EQ(enemies[0].y, 40);
            EXPECT_EQ(enemies[0].vx, 0);
            EXPECT_EQ(invadersReleased, 0);
        }
        // A second check of a ship already down changes nothing.
        checkShipLoss(0);
        EXPECT_EQ(vrilloxCount, c.vrillox ? 1 : 0);
        EXPECT_EQ(liveEnemies(ENEMY_INVADER), c.invader ? 1 : 0);
    }
}

TEST_F(ActorsTest, LossEdges) {
    makeMap({.width = 64, .height = 64, .stage = 3});
    // Outside the map (the stage-3 start): no Vrillox, the loss still happens.
    putShip(0, -128 * 16, 512 * 16, 270);
    Infest[0] = 1000;
    checkShipLoss(0);
    EXPECT_EQ(ShipDown[0], 1);
    EXPECT_EQ(vrilloxCount, 0);

    // The last life puts the player out, with no energy.
    resetShipState();
    resetShotState();
    Lives[0] = 0;
    Energy[0] = -3;
    checkShipLoss(0);
    EXPECT_EQ(Lives[0], -1);
    EXPECT_EQ(Energy[0], 0);

    // A player out of the game is never lost again; energy stays 0.
    ShipDown[0] = 0;
    Energy[0] = 700;
    checkShipLoss(0);
    EXPECT_EQ(ShipDown[0], 0);
    EXPECT_EQ(Energy[0], 0);

    // Full Vrillox table: no record, count unchanged.
    resetShipState();
    resetShotState();
    Lives[0] = 2;
    // With a live value in each record there is no room for another, and then the map cell must
    // stay empty too.
    for (MapObject& v : vrilloxTable) v = {1, 1, 0, 5};
    vrilloxCount = 64;
    putShip(0, 100 * 16, 40 * 16, 0);
    Infest[0] = 1000;
    checkShipLoss(0);
    EXPECT_EQ(vrilloxCount, 64);
    EXPECT_EQ(cellAt(6, 2), TILE_EMPTY);

    // A healthy ship stays.
    resetShipState();
    resetShotState();
    // These are the last values that keep a ship: 0 is not below 0, and 999 is one short.
    Energy[0] = 0;
    Infest[0] = 999;
    checkShipLoss(0);
    EXPECT_EQ(ShipDown[0], 0);
}

// In stage 1 the ship returns to the middle: half of 64 cells of 256 units is 64 * 128 = 8192. It
// faces up, and the frame ends without motion, so the position is exact.
TEST_F(ActorsTest, ContinuingSpendsALifeAndPlacesTheShip) {
    makeMap({.width = 64, .height = 128, .stage = 1});
    putShip(0, 700, 900, 90);
    PlayerShip[0].stepX = 3;
    Lives[0] = 2;
    ShipDown[0] = 1;
    Energy[0] = -20;
    Infest[0] = 1000;
    FunctionKeyHeld[0] = 1;
    updateShip(0);
    const PlayerShipRecord& s = PlayerShip[0];
    EXPECT_EQ(Lives[0], 1);
    EXPECT_EQ(ShipDown[0], 0);
    EXPECT_EQ(Infest[0], 0);
    EXPECT_EQ(Energy[0], 1000);
    EXPECT_EQ(s.heading, 270);
    EXPECT_EQ(s.dirY, -64);
    EXPECT_EQ(s.vx, 0);
    // Back in the middle of the map (gravity does not act in this frame).
    EXPECT_EQ(s.fineX, 64 * 128);
    EXPECT_EQ(s.fineY, 128 * 128);
    // The jump to the middle must not count as a step, or shots in flight would be carried along.
    EXPECT_EQ(s.stepX, 0);
}

// The continue check covers both players whichever ship the call is for, but each player needs
// their own key.
TEST_F(ActorsTest, EitherCallContinuesEitherPlayer) {
    makeMap({.width = 64, .height = 64, .stage = 2});
    PlayerCount = 2;
    putShip(1, 10 * 256, 10 * 256, 0);
    putEnemy(0, ENEMY_SPIKER, 0, 0, 1);
    putEnemy(1, ENEMY_SPIKER, 0, 0, 0);
    ShipDown[1] = 1;
    FunctionKeyHeld[1] = 1;
    updateShip(0);
    EXPECT_EQ(ShipDown[1], 0);
    EXPECT_EQ(Lives[1], 1);
    EXPECT_EQ(PlayerShip[1].fineX, 10 * 256);  // stage 2 keeps the position
    EXPECT_EQ(enemies[0].kind, 0);              // its hunters are freed
    EXPECT_EQ(enemies[1].kind, ENEMY_SPIKER);
    // F1 does not continue player two.
    ShipDown[1] = 1;
    FunctionKeyHeld[1] = 0;
    FunctionKeyHeld[0] = 1;
    updateShip(0);
    EXPECT_EQ(ShipDown[1], 1);
}

TEST_F(ActorsTest, ContinueDoesNothingForAPlayerOutOfTheGame) {
    makeMap({.width = 64, .height = 64, .stage = 3});
    Lives[0] = -1;
    ShipDown[0] = 1;
    Energy[0] = 0;
    Infest[0] = 1000;
    FunctionKeyHeld[0] = 1;
    PlayerCount = 2;
    updateShip(1);
    EXPECT_EQ(Lives[0], -1);
    EXPECT_EQ(ShipDown[0], 1);
    EXPECT_EQ(Energy[0], 0);
    EXPECT_EQ(Infest[0], 1000);
}

// The press is noted in fireLatch though no shot leaves. Speed is kept but not applied, and the
// refill counter stands still.
TEST_F(ActorsTest, ADownShipOnlyRunsTheFireLatch) {
    makeMap({.width = 64, .height = 64, .stage = 3});
    putShip(0, 512 * 16, 512 * 16, 0);
    PlayerShip[0].vx = 40;
    ShipDown[0] = 1;
    ActionHeld[ACTION_FIRE][0] = 1;
    ActionHeld[ACTION_RIGHT][0] = 1;
    updateShip(0);
    EXPECT_EQ(fireLatch[0], 1);
    EXPECT_EQ(ShotsFired[0], 0);
    EXPECT_EQ(PlayerShip[0].heading, 0);
    EXPECT_EQ(PlayerShip[0].fineX, 512 * 16);
    EXPECT_EQ(energyTick[0], 0);
}

}  // namespace
}  // namespace vx::testing
