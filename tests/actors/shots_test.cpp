// Shots in flight: their lifetime, the ship's carry, the cells and ships they
// hit, and the probe every enemy runs against them.
#include "actors/shots.h"
#include "tests/actors/test_support.h"

namespace vx::testing {
namespace {

// Places shots, ships, enemies and map cells at chosen pixels, runs updateShots or probeEnemy, and
// checks what was hit and scored. A shot is a record in a fixed table, free when its kind is 0. It
// moves by its own speed plus its owner's last step, and then its centre, 8 pixels in, is tested
// against the other ship and the map. Enemies find shots from their own side, through probeEnemy.
// SetUp keeps both ships far away, so tests bring in those they need.
class ShotTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        makeMap({.width = 64, .height = 128, .stage = 3});
        putShip(0, 5000 * 16, 5000 * 16, 0);  // far outside: no ship in the way
        putShip(1, 6000 * 16, 5000 * 16, 0);
    }
};

// Shot speed is in whole pixels, so 31 moves of 8 make 248. The freed record keeps its position
// and age, which can still be read.
TEST_F(ShotTest, LivesForLifetimePlusOneMoves) {
    putShip(0, 100 * 16, 100 * 16, 0);
    fireShot(0);
    const Shot& s = shots[0];
    ASSERT_EQ(s.vx, 8);
    for (int move = 1; move <= 31; ++move) {
        ASSERT_EQ(s.kind, SHOT_PLAYER) << move;
        updateShots();
    }
    EXPECT_EQ(s.kind, 0);
    EXPECT_EQ(s.x, 100 + 248);
    EXPECT_EQ(s.age, 31);
}

// After 30 moves the centre is at 348, column 21; the last one takes it to 356, column 22, where
// the growth is. The hit counts although the shot ends with this move.
TEST_F(ShotTest, TheLastMoveCanStillHit) {
    putShip(0, 100 * 16, 100 * 16, 0);
    fireShot(0);
    setCell((100 + 248 + 8) >> 4, (100 + 8) >> 4, TILE_GROWTH + 3);
    for (int move = 0; move < 31; ++move) updateShots();
    EXPECT_EQ(cellAt((100 + 248 + 8) >> 4, (100 + 8) >> 4), TILE_GROWTH + 2);
    EXPECT_EQ(ShotsHit[0], 1);
}

// The shot points straight up, so its way to the right is the ship's step alone. updateShip has to
// run before updateShots because it sets that step.
TEST_F(ShotTest, CarriedByEveryStepOfItsShip) {
    putShip(0, 100 * 16, 400 * 16, 270);
    PlayerShip[0].vx = 32;  // 2 pixels a frame to the right
    fireShot(0);
    for (int i = 0; i < 5; ++i) {
        updateShip(0);
        updateShots();
    }
    EXPECT_EQ(shots[0].x, 100 + 10);
    EXPECT_EQ(shots[0].y, 400 - 40);
    PlayerShip[0].vx = 0;  // stopped dead: straight up from here
    for (int i = 0; i < 5; ++i) {
        updateShip(0);
        updateShots();
    }
    EXPECT_EQ(shots[0].x, 110);
    EXPECT_EQ(shots[0].y, 400 - 80);
}

TEST_F(ShotTest, UsesTheStepOfItsOwnerOnly) {
    PlayerShip[0].stepX = 0;
    PlayerShip[1].stepX = 5;
    putShot(0, 100, 100, 1).vx = 1;
    putShot(1, 200, 100, 0).vx = 1;
    updateShots();
    EXPECT_EQ(shots[0].x, 106);
    EXPECT_EQ(shots[1].x, 201);
}

struct CellHit {
    uint8_t code;
    uint8_t after;
    int32_t hits;
    int32_t score;
};

// The shot ends on each of these codes, but a hit is counted just where the cell changes. Growth
// drops one stage, codes 4 and 11 score 35, and a mine bursts into shrapnel.
TEST_F(ShotTest, ShotHitsCellTable) {
    const CellHit cases[] = {
        {12, 0, 1, 0},      {13, 12, 1, 0},       {14, 13, 1, 0},      {15, 14, 1, 0},
        {TILE_BLOCK, TILE_BLOCK, 0, 0}, {4, 0, 1, 35},  {11, 0, 1, 35},    {TILE_TANK + 5, 0, 1, 0},
        {TILE_MINE + 9, 0, 1, 0},       {TILE_GROUND, TILE_GROUND, 0, 0},  {TILE_SURFACE + 3, TILE_SURFACE + 3, 0, 0},
        {50, 50, 0, 0},
    };
    for (const CellHit& c : cases) {
        resetEnemyState();
        Score[0] = ShotsHit[0] = 0;
        setCell(20, 20, c.code);
        // The centre starts at 309 + 8 = 317, column 19, and 4 more pixels make 321, column 20.
        putShot(0, 20 * 16 - 8 - 3, 20 * 16 + 4).vx = 4;  // centre moves into (20, 20)
        updateShots();
        EXPECT_EQ(shots[0].kind, 0) << int(c.code);
        EXPECT_EQ(cellAt(20, 20), c.after) << int(c.code);
        EXPECT_EQ(ShotsHit[0], c.hits) << int(c.code);
        EXPECT_EQ(Score[0], c.score) << int(c.code);
        EXPECT_EQ(liveEnemies(ENEMY_SHRAPNEL) > 0, c.code >= TILE_MINE && c.code <= TILE_MINE + 9) << int(c.code);
        setCell(20, 20, TILE_EMPTY);
    }
}

TEST_F(ShotTest, GrowthIsKnockedBackStageByStage) {
    setCell(20, 20, TILE_GROWTH + 3);
    for (uint8_t expected : {14, 13, 12, 0}) {
        putShot(0, 20 * 16, 20 * 16);
        updateShots();
        EXPECT_EQ(cellAt(20, 20), expected);
    }
    EXPECT_EQ(ShotsHit[0], 4);
    EXPECT_EQ(Score[0], 0);
    putShot(0, 20 * 16, 20 * 16);
    updateShots();
    EXPECT_EQ(shots[0].kind, SHOT_PLAYER);  // flies on through the emptied cell
}

// Points go by the cell and not by the record: two records are freed for a single 35.
TEST_F(ShotTest, VrilloxCellFreesEveryRecordOnIt) {
    vrilloxTable[3] = {20, 20, 2, 5};
    vrilloxTable[9] = {20, 20, 6, 5};
    vrilloxTable[10] = {21, 20, 6, 5};
    vrilloxCount = 3;
    setCell(20, 20, TILE_VRILLOX + 2);
    putShot(0, 20 * 16, 20 * 16, 0);
    updateShots();
    EXPECT_EQ(vrilloxTable[3].live, 0);
    EXPECT_EQ(vrilloxTable[9].live, 0);
    EXPECT_EQ(vrilloxTable[10].live, 5);
    EXPECT_EQ(vrilloxCount, 1);  // one less for every record freed
    EXPECT_EQ(Score[0], 35);
    EXPECT_EQ(ShotsHit[0], 1);
}

TEST_F(ShotTest, TankAndMineRecordsAreFreed) {
    tankTable[0] = {20, 20, 1, 24};
    tankTable[1] = {20, 20, 1, 24};
    mineTable[4] = {30, 20, 3, 57};
    setCell(20, 20, TILE_TANK + 1);
    setCell(30, 20, TILE_MINE + 3);
    putShot(0, 20 * 16, 20 * 16);
    putShot(1, 30 * 16 + 2, 20 * 16 - 3, 1);
    shots[1].vx = 1;
    seedRandom(44);
    updateShots();
    EXPECT_EQ(tankTable[0].live, 0);
    EXPECT_EQ(tankTable[1].live, 0);
    EXPECT_EQ(mineTable[4].live, 0);
    // Shrapnel: 1 to 6 at the shot's place, homing on the shooter.
    seedRandom(44);
    // The draws are replayed in the order updateShots makes them, the count first and then vx and
    // vy of each piece. Checks moved out of this order would compare the wrong numbers.
    const int n = random(5) + 1;
    ASSERT_EQ(liveEnemies(ENEMY_SHRAPNEL), n);
    for (int i = 0; i < n; ++i) {
        const Enemy& e = enemies[i];
        EXPECT_EQ(e.x, 30 * 16 + 3);
        EXPECT_EQ(e.y, 20 * 16 - 3);
        EXPECT_EQ(e.fineX, (30 * 16 + 3) * 16);
        EXPECT_EQ(e.fineY, (20 * 16 - 3) * 16);
        EXPECT_EQ(e.vx, random(64) - 32);
        EXPECT_EQ(e.vy, random(64) - 32);
        EXPECT_EQ(e.owner, 1);
    }
}

// Pieces that find no free record are dropped, and the orbs are not overwritten.
TEST_F(ShotTest, ShrapnelOnlyInFreeRecords) {
    for (int i = 0; i < kEnemyCount; ++i) {
        enemies[i] = {};
        enemies[i].kind = i == 70 ? 0 : ENEMY_ORB;
    }
    setCell(30, 20, TILE_MINE);
    // The seed is set again after the trial draw, so updateShots gets the same one. With a single
    // piece the test would not show what happens when room runs out.
    for (uint32_t seed = 1;; ++seed) {  // a draw of more than one
        seedRandom(seed);
        if (random(5) > 0) {
            seedRandom(seed);
            break;
        }
    }
    putShot(0, 30 * 16, 20 * 16);
    updateShots();
    EXPECT_EQ(liveEnemies(ENEMY_SHRAPNEL), 1);
    EXPECT_EQ(enemies[70].kind, ENEMY_SHRAPNEL);
}

// A y of 108 * 16 - 8 puts the centre on the first line of row 108, where the ground begins beside
// the map as well. Ending there is no hit.
TEST_F(ActorsTest, StageOneGroundBesideTheMapEndsShots) {
    makeMap({.width = 64, .height = 128, .stage = 1});
    putShip(0, 5000 * 16, 0, 0);
    putShot(0, -100, 108 * 16 - 8);   // left of the map, row 108
    putShot(1, -100, 107 * 16 - 8);   // row 107: open sky
    putShot(2, 64 * 16 + 40, 140 * 16);  // right of and below the map
    putShot(3, 10 * 16, -200);        // above the map
    updateShots();
    EXPECT_EQ(shots[0].kind, 0);
    EXPECT_EQ(shots[1].kind, SHOT_PLAYER);
    EXPECT_EQ(shots[2].kind, 0);
    EXPECT_EQ(shots[3].kind, SHOT_PLAYER);
    EXPECT_EQ(ShotsHit[0], 0);
    Stage = 3;
    putShot(0, -100, 108 * 16 - 8);
    updateShots();
    EXPECT_EQ(shots[0].kind, SHOT_PLAYER);
}

// Both centres lie 8 pixels in, so the distance is simply dx and dy, and each must be under 8.
TEST_F(ShotTest, OtherShipHitInsideItsBoxOnly) {
    PlayerCount = 2;
    putShip(1, 200 * 16, 200 * 16, 0);
    const struct {
        int32_t dx, dy;
        bool hits;
    } cases[] = {{-7, -7, true}, {7, 7, true}, {-8, 0, false}, {8, 0, false}, {0, 8, false}, {0, -8, false}};
    for (const auto& c : cases) {
        Energy[1] = 1000;
        ShotsHit[0] = 0;
        putShot(0, 200 + c.dx, 200 + c.dy, 0);  // centre at ship + 8 + d
        updateShots();
        EXPECT_EQ(shots[0].kind == 0, c.hits) << c.dx << "," << c.dy;
        EXPECT_EQ(Energy[1], c.hits ? 950 : 1000);
        EXPECT_EQ(ShotsHit[0], c.hits ? 1 : 0);
    }
    // Its own ship is never hit, and a one-player game has no other ship.
    putShot(0, 5000, 5000, 0);
    updateShots();
    EXPECT_EQ(shots[0].kind, SHOT_PLAYER);
    PlayerCount = 1;
    // Ship 1 is still at this very place, so PlayerCount alone keeps it from being hit.
    putShot(0, 200, 200, 0);
    updateShots();
    EXPECT_EQ(Energy[1], 1000);
}

// Striking the ship does not end the frame's tests, so one shot counts twice and also knocks back
// the growth.
TEST_F(ShotTest, OtherShipHitStillTestsTheMap) {
    PlayerCount = 2;
    putShip(1, 20 * 256, 20 * 256, 0);
    setCell(20, 20, TILE_GROWTH + 2);
    ShipDown[1] = 1;  // the record is tested whatever the ship's state
    putShot(0, 20 * 16, 20 * 16, 0);
    updateShots();
    EXPECT_EQ(Energy[1], 950);
    EXPECT_EQ(cellAt(20, 20), TILE_GROWTH + 1);
    EXPECT_EQ(ShotsHit[0], 2);
}

// Both shots are used up and score 5 each, yet the caller gets one PROBE_SHOT and cannot tell that
// there were two.
TEST_F(ShotTest, ProbeTwoShotsInOneFrameBothScore) {
    putEnemy(0, ENEMY_SPIKER, 300, 300);
    putShot(2, 300 + 7, 300 - 7, 0);
    putShot(5, 300 - 7, 300 + 7, 0);
    putShot(6, 300 - 8, 300, 0);  // centre on the box edge: a miss
    EXPECT_EQ(probeEnemy(300, 300, 0), PROBE_SHOT);
    EXPECT_EQ(shots[2].kind, 0);
    EXPECT_EQ(shots[5].kind, 0);
    EXPECT_EQ(shots[6].kind, SHOT_PLAYER);
    EXPECT_EQ(Score[0], 10);
    EXPECT_EQ(ShotsHit[0], 2);
}

// The enemy starts with owner 0 and is shot by player 1, who gets the points and becomes its
// owner.
TEST_F(ShotTest, ProbeScoresByKind) {
    const struct {
        int32_t kind, score;
    } cases[] = {{33, 15}, {34, 5}, {36, 5}, {37, 5}, {35, 2}, {38, 10}, {39, 0}, {40, 4}, {41, 4}, {42, 4}, {47, 20}, {0, 0}};
    for (const auto& c : cases) {
        Score[1] = 0;
        putEnemy(7, c.kind, 300, 300, 0);
        putShot(0, 300, 300, 1);
        EXPECT_EQ(probeEnemy(300, 300, 7), PROBE_SHOT);
        EXPECT_EQ(Score[1], c.score) << c.kind;
        EXPECT_EQ(enemies[7].owner, 1);
    }
}

// With param at 2 the orb outlives two hits. Each hit scores 10, but the blast comes with the
// third.
TEST_F(ShotTest, OrbArmourTwoTakesThreeHits) {
    Enemy& orb = putEnemy(0, ENEMY_ORB, 300, 300);
    orb.param = 2;
    for (int hit = 1; hit <= 3; ++hit) {
        putShot(0, 300, 300);
        updateEnemies();
        EXPECT_EQ(orb.kind == 0, hit == 3) << hit;
    }
    EXPECT_EQ(Score[0], 30);
    EXPECT_EQ(ShotsHit[0], 3);
    EXPECT_EQ(liveEffects(EFFECT_BLAST), 1);
}

// The result names the last thing met, in the order shot, carrier, first ship, second ship.
// Effects of the earlier steps remain: the shot is used up and scores 15.
TEST_F(ShotTest, ProbeLaterStepsOverrideEarlierOnes) {
    putShip(0, 305 * 16, 295 * 16, 0);
    putEnemy(0, ENEMY_CARRIER, 300, 300);
    putEnemy(1, ENEMY_CARRIER, 307, 293);
    putShot(0, 300, 300);
    EXPECT_EQ(probeEnemy(300, 300, 0), PROBE_SHIP1);
    EXPECT_EQ(shots[0].kind, 0);
    EXPECT_EQ(Score[0], 15);
    EXPECT_EQ(enemies[1].kind, 0);  // the met carrier is removed in play
    PlayerCount = 2;
    putShip(1, 300 * 16, 300 * 16, 0);
    EXPECT_EQ(probeEnemy(300, 300, 0), PROBE_SHIP2);
}

// The title screen comes first because the carrier met there is not removed. The second probe, in
// play, can then meet the same one and remove it.
TEST_F(ShotTest, ProbeCarrierReach) {
    const struct {
        int32_t dx, dy;
        bool meets;
    } cases[] = {{7, 7, true}, {-7, -7, true}, {8, 0, false}, {0, -8, false}, {7, 8, false}, {0, 0, true}};
    for (const auto& c : cases) {
        resetEnemyState();
        putEnemy(0, ENEMY_CARRIER, 300, 300);
        putEnemy(1, ENEMY_CARRIER, 300 + c.dx, 300 + c.dy);
        putEnemy(2, ENEMY_SPIKER, 300, 300);  // not a carrier
        GameScreen = SCREEN_TITLE;
        const bool meets = c.meets;
        EXPECT_EQ(probeEnemy(300, 300, 0), meets ? PROBE_CARRIER : PROBE_NONE) << c.dx << "," << c.dy;
        EXPECT_EQ(enemies[1].kind, ENEMY_CARRIER);  // not removed outside play
        GameScreen = SCREEN_PLAY;
        EXPECT_EQ(probeEnemy(300, 300, 0), meets ? PROBE_CARRIER : PROBE_NONE);
        EXPECT_EQ(enemies[1].kind == 0, meets);
        EXPECT_EQ(enemies[2].kind, ENEMY_SPIKER);
    }
    // Only a carrier looks for carriers.
    resetEnemyState();
    putEnemy(0, ENEMY_SPIKER, 300, 300);
    putEnemy(1, ENEMY_CARRIER, 300, 300);
    EXPECT_EQ(probeEnemy(300, 300, 0), PROBE_NONE);
}

TEST_F(ShotTest, FreeAllShots) {
    for (int i = 0; i < kShotCount; ++i) putShot(i, i, i);
    freeAllShots();
    for (const Shot& s : shots) EXPECT_EQ(s.kind, 0);
}

}  // namespace
}  // namespace vx::testing
