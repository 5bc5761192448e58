// Spawning, steering, homing, landing and the outcome of every probe result.
#include "actors/shots.h"
#include "tests/actors/test_support.h"

namespace vx::testing {
namespace {

// Gives each test a stage 3 map without a Vrillox and puts both ships on the same spot, pixel
// (300, 300). putShip takes sixteenths of a pixel while putEnemy takes whole pixels, hence the
// factor 16 on ships only.
class EnemyTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        makeMap({.width = 64, .height = 128, .stage = 3});
        putShip(0, 300 * 16, 300 * 16, 270);
        putShip(1, 300 * 16, 300 * 16, 270);
    }
    // Keeps the table record, the map cell and the count in step. Coordinates are in cells, and
    // the count only goes up, so tests fill the records from 0 without gaps.
    static void vrilloxAt(int i, int32_t cx, int32_t cy) {
        vrilloxTable[i] = {cx, cy, 0, 5};
        setCell(cx, cy, 5);
        ++vrilloxCount;
    }
    // A seed whose next draws of random(10) stay at or below the limit, so
    // that an enemy of that table row makes no course change for n frames.
    static uint32_t seedWithoutCourseChange(int frames, int32_t limit) {
        // Tries seeds from 1 upward and drops a seed at its first draw above the limit. The search
        // leaves the generator advanced, so the caller has to seed again with the result.
        for (uint32_t seed = 1;; ++seed) {
            seedRandom(seed);
            bool quiet = true;
            for (int i = 0; i < frames && quiet; ++i) quiet = random(10) <= limit;
            if (quiet) return seed;
        }
    }
};

TEST_F(EnemyTest, SpikersStartOnTheVrilloxNearestTheShip) {
    vrilloxAt(0, 40, 40);  // 640 px away
    vrilloxAt(1, 20, 20);  // 320 px away on both axes
    vrilloxAt(2, 20, 20);  // same distance, later record
    seedRandom(7);
    spawnEnemies(ENEMY_SPIKER, 3, 0);
    // The replay starts straight with the velocity pairs, which shows that a spiker spawn draws no
    // random point first, unlike a carrier spawn.
    seedRandom(7);
    for (int i = 0; i < 3; ++i) {
        const Enemy& e = enemies[i];
        EXPECT_EQ(e.kind, ENEMY_SPIKER);
        // Fine coordinates count sixteenths of a pixel, so one cell of 16 px is 256 units. Cell 20
        // gives 5120, and 5120 >> 4 is pixel 320.
        EXPECT_EQ(e.fineX, 20 * 256);
        EXPECT_EQ(e.fineY, 20 * 256);
        EXPECT_EQ(e.x, 320);
        EXPECT_EQ(e.y, 320);
        EXPECT_EQ(e.vx, random(64) - 32);
        EXPECT_EQ(e.vy, random(64) - 32);
        EXPECT_EQ(e.owner, 0);
    }
    EXPECT_EQ(enemies[3].kind, 0);
}

TEST_F(EnemyTest, SpawnFillsFreeRecordsInOrderAndKeepsOldFields) {
    vrilloxAt(0, 20, 20);
    putEnemy(0, ENEMY_ORB, 0, 0);
    enemies[1].param = 3;
    enemies[1].steerTimer = 17;
    putEnemy(2, ENEMY_ORB, 0, 0);
    // Records 0 and 2 are taken, so the two spikers go into 1 and 3. Record 1 keeps its old param
    // and steerTimer because the spawn writes only the fields its kind needs.
    spawnEnemies(ENEMY_SPIKER, 2, 1);
    EXPECT_EQ(enemies[1].kind, ENEMY_SPIKER);
    EXPECT_EQ(enemies[1].param, 3);  // a spiker sets no param
    EXPECT_EQ(enemies[1].steerTimer, 17);
    EXPECT_EQ(enemies[1].owner, 1);
    EXPECT_EQ(enemies[3].kind, ENEMY_SPIKER);
}

TEST_F(EnemyTest, KindParametersInDrawOrder) {
    vrilloxAt(0, 20, 20);
    const struct {
        int32_t kind;
        int32_t low, high;
    } cases[] = {{ENEMY_ORB, 2, 4}, {ENEMY_LIFEBUG, 200, 200}};
    for (const auto& c : cases) {
        // Freeing clears the kind alone, so the next case reuses record 0 with the old param still
        // in it. The checks below therefore show that the spawn wrote a new one.
        freeAllEnemies();
        seedRandom(31);
        spawnEnemies(c.kind, 1, 0);
        seedRandom(31);
        const int32_t vx = random(64) - 32, vy = random(64) - 32;
        EXPECT_EQ(enemies[0].vx, vx);
        EXPECT_EQ(enemies[0].vy, vy);
        if (c.kind == ENEMY_ORB) {
            EXPECT_EQ(enemies[0].param, random(2) + 2);
        }
        EXPECT_GE(enemies[0].param, c.low);
        EXPECT_LE(enemies[0].param, c.high);
    }
}

TEST_F(EnemyTest, CarrierStartsAtTheVrilloxNearestARandomPoint) {
    vrilloxAt(0, 10, 10);
    vrilloxAt(1, 50, 100);
    seedRandom(5);
    spawnEnemies(ENEMY_CARRIER, 1, 0);
    seedRandom(5);
    // The point is drawn in cells, at least 5 in from the left and top edges, then scaled to
    // pixels. x must be drawn before y to match the spawn.
    const int32_t px = (random(64 - 10) + 5) * 16, py = (random(128 - 10) + 5) * 16;
    const auto dist = [&](int32_t cx, int32_t cy) {
        return (px - 16 * cx) * (px - 16 * cx) + (py - 16 * cy) * (py - 16 * cy);
    };
    // Squared distances are enough for the comparison. On a tie the lower record wins, as the
    // search keeps the first one it finds.
    const int nearest = dist(10, 10) <= dist(50, 100) ? 0 : 1;
    EXPECT_EQ(enemies[0].fineX, vrilloxTable[nearest].x * 256);
    EXPECT_EQ(enemies[0].fineY, vrilloxTable[nearest].y * 256);
    EXPECT_EQ(enemies[0].vx, random(64) - 32);
    EXPECT_EQ(enemies[0].vy, random(64) - 32);
    // The param is drawn after the velocity. For a carrier it is the index of its target point in
    // carrierTargets.
    EXPECT_EQ(enemies[0].param, random(7));
}

TEST_F(EnemyTest, NothingSpawnsWithoutAVrilloxInReach) {
    spawnEnemies(ENEMY_SPIKER, 2, 0);
    spawnEnemies(ENEMY_CARRIER, 2, 0);
    EXPECT_EQ(liveEnemies(ENEMY_SPIKER) + liveEnemies(ENEMY_CARRIER), 0);
    // 0x0FFFFFFF or more away counts as none: 16384 px on one axis.
    vrilloxAt(0, 0, 0);
    // 16384 squared is 0x10000000, just past the limit, while 16383 squared is 268402689 and still
    // below it. The ship is on the Vrillox's row, so one axis makes up the whole distance.
    putShip(0, 16384 * 16, 0, 270);
    spawnEnemies(ENEMY_SPIKER, 1, 0);
    EXPECT_EQ(liveEnemies(ENEMY_SPIKER), 0);
    putShip(0, 16383 * 16, 0, 270);
    spawnEnemies(ENEMY_SPIKER, 1, 0);
    EXPECT_EQ(liveEnemies(ENEMY_SPIKER), 1);
}

TEST_F(EnemyTest, NoSpawnForAFinishedOrDownShipOrZeroCount) {
    vrilloxAt(0, 20, 20);
    PlayerShip[0].finished = 1;
    spawnEnemies(ENEMY_SPIKER, 2, 0);
    // Each condition is undone before the next is set, so each one is shown to block the spawn by
    // itself.
    PlayerShip[0].finished = 0;
    ShipDown[0] = 1;
    spawnEnemies(ENEMY_SPIKER, 2, 0);
    ShipDown[0] = 0;
    // A count of zero must leave the generator alone, so that an empty request does not shift
    // later draws.
    const uint32_t before = randomState();
    spawnEnemies(ENEMY_SPIKER, 0, 0);
    EXPECT_EQ(randomState(), before);
    EXPECT_EQ(liveEnemies(ENEMY_SPIKER), 0);
}

TEST_F(EnemyTest, FullTableCreatesNothing) {
    vrilloxAt(0, 20, 20);
    for (int i = 0; i < kEnemyCount; ++i) putEnemy(i, ENEMY_ORB, 0, 0);
    Stage = 1;
    invaderQuota = 20;
    spawnEnemies(ENEMY_INVADER, 5, 0);
    // The quota counts invaders that were really created. If the request were counted instead, a
    // full table would use up quota for nothing.
    EXPECT_EQ(invadersReleased, 0);
    EXPECT_EQ(liveEnemies(ENEMY_ORB), kEnemyCount);
}

// Replaces the stage 3 map of the base class with a stage 1 map of the same size and lays ground
// in its bottom 20 rows, 108 to 127. The base SetUp has to run first, or its map would overwrite
// this one.
class InvaderTest : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        makeMap({.width = 64, .height = 128, .stage = 1});
        for (int32_t y = 128 - 20; y < 128; ++y)
            for (int32_t x = 0; x < 64; ++x) setCell(x, y, static_cast<uint8_t>(groundPattern(x, y)));
        invaderQuota = 12;
    }
};

TEST_F(InvaderTest, QuotaCutsTheRequest) {
    // With 10 of 12 released, a request for 8 is cut to 2. The next request gets none, although
    // the table still has free records.
    invadersReleased = 10;
    spawnEnemies(ENEMY_INVADER, 8, 0);
    EXPECT_EQ(liveEnemies(ENEMY_INVADER), 2);
    EXPECT_EQ(invadersReleased, 12);
    spawnEnemies(ENEMY_INVADER, 8, 0);
    EXPECT_EQ(liveEnemies(ENEMY_INVADER), 2);
}

TEST_F(InvaderTest, EachInvaderDrawsItsOwnPlaceWithoutAVrillox) {
    seedRandom(77);
    spawnEnemies(ENEMY_INVADER, 3, 0);
    seedRandom(77);
    random(64 - 10);  // the random point, unused without a Vrillox
    random(128 - 10);
    for (int i = 0; i < 3; ++i) {
        const Enemy& e = enemies[i];
        EXPECT_EQ(e.kind, ENEMY_INVADER);
        EXPECT_EQ(e.fineX, random(63) * 256);
        EXPECT_EQ(e.fineY, random(32) * 256);
        EXPECT_EQ(e.x, e.fineX >> 4);
        EXPECT_EQ(e.vx, random(64) - 32);
        EXPECT_EQ(e.vy, random(64) - 32);
        // An invader's param is a goal column in pixels, not an index as for a carrier. It is
        // drawn last for each invader, so place, velocity and goal of one are complete before the
        // next begins.
        EXPECT_EQ(e.param, (random(64 - 10) + 5) * 16);
    }
    EXPECT_EQ(invadersReleased, 3);
}

TEST_F(InvaderTest, FallSpeedCapGrowsWithTheRound) {
    // The cap is 4 * Round + 12. Round 1 cuts 100 to 16 and round 5 cuts it to 32, and the homing
    // step then adds 1, giving 17 and 33. The cap comes before homing, so the final speed may
    // exceed it by one.
    for (int32_t round : {1, 5}) {
        Round = round;
        Enemy& e = putEnemy(0, ENEMY_INVADER_2, 30 * 16, 10 * 16);
        // The goal column equals the enemy's own x, so homing acts on the vertical axis only.
        e.param = 30 * 16;
        e.steerTimer = 0;
        e.vy = 100;
        enemyTick = 0;
        const int32_t before = e.fineY;
        updateEnemies();
        EXPECT_EQ(e.vy, round * 4 + 12 + 1) << round;  // the cap, then one homing step
        EXPECT_EQ(e.fineY - before, round * 4 + 13);
        EXPECT_EQ(e.kind, ENEMY_INVADER_2);  // enemyTick 1: no animation
    }
}

TEST_F(InvaderTest, HomingHasNoUpperBoundDownward) {
    Enemy& e = putEnemy(0, ENEMY_INVADER_2, 30 * 16, 10 * 16);
    e.param = 30 * 16;
    e.steerTimer = 0;
    e.vy = 10;
    Round = 10;  // cap 52
    for (int i = 0; i < 15; ++i) {
        // Holding the tick and the code back keeps the enemy from cycling to ENEMY_INVADER, which
        // can change course at random and spoil the count. Fifteen steps from 10 give 25, past the
        // 20 at which a spiker's homing stops.
        enemyTick = 0;
        e.kind = ENEMY_INVADER_2;
        updateEnemies();
    }
    EXPECT_EQ(e.vy, 25);
}

TEST_F(InvaderTest, CodesCycleOnTickFour) {
    Enemy& e = putEnemy(0, ENEMY_INVADER, 30 * 16, 10 * 16);
    e.param = 30 * 16;
    // The update raises the tick to 4 before testing it, so the first call already changes the
    // code. The tick then takes six calls to come round to 4 again: five change nothing and the
    // sixth does.
    enemyTick = 3;
    updateEnemies();
    EXPECT_EQ(e.kind, ENEMY_INVADER_2);
    for (int i = 0; i < 5; ++i) updateEnemies();
    EXPECT_EQ(e.kind, ENEMY_INVADER_2);
    updateEnemies();
    EXPECT_EQ(e.kind, ENEMY_INVADER_3);
    for (int i = 0; i < 6; ++i) updateEnemies();
    EXPECT_EQ(e.kind, ENEMY_INVADER);
}

// One map code under an invader and what should follow: whether the invader is freed, whether a
// Vrillox is founded in that cell, and whether growth appears in the cell above.
struct LandingCase {
    uint8_t code;
    bool ends;
    bool vrillox;
    bool growthAbove;
};

TEST_F(InvaderTest, LandingOnEachCode) {
    const LandingCase cases[] = {
        {TILE_SURFACE + 1, true, true, false}, {TILE_GROUND + 3, true, true, false},
        {TILE_GROWTH + 2, true, false, true},  {TILE_GROWTH, true, false, true},
        {TILE_EMPTY, false, false, false},     {TILE_BLOCK, false, false, false},
        {5, false, false, false},              {TILE_TANK, false, false, false},
    };
    for (const LandingCase& c : cases) {
        // Clears the Vrillox count and table left by the previous case, so that the count below
        // can only be 0 or 1.
        resetWorldState();
        makeMap({.width = 64, .height = 128, .stage = 1});
        setCell(10, 50, c.code);
        // The top edge, 795, still lies in row 49, which ends at 799. Only the centre reaches row
        // 50, so a probe at the corner would miss the cell under test.
        Enemy& e = putEnemy(0, ENEMY_INVADER, 10 * 16 + 3, 50 * 16 - 5);  // centre in (10, 50)
        e.param = 10 * 16;
        seedRandom(3);
        updateEnemies();
        EXPECT_EQ(e.kind == 0, c.ends) << int(c.code);
        EXPECT_EQ(vrilloxCount, c.vrillox ? 1 : 0) << int(c.code);
        if (c.vrillox) {
            EXPECT_EQ(vrilloxTable[0].x, 10);
            EXPECT_EQ(vrilloxTable[0].y, 50);
            EXPECT_EQ(cellAt(10, 50), 5);
        }
        if (c.growthAbove) {
            // Seeding again with the same value shows that the tile above comes from the first
            // draw of the update. The growth that was landed on keeps its code.
            seedRandom(3);
            EXPECT_EQ(cellAt(10, 49), random(3) + 12);
            EXPECT_EQ(cellAt(10, 50), c.code);
        } else if (!c.vrillox) {
            EXPECT_EQ(cellAt(10, 49), TILE_EMPTY);
        }
    }
}

TEST_F(InvaderTest, GrowthInTheTopRowPutsNothingAbove) {
    setCell(10, 0, TILE_GROWTH + 1);
    // At y = -4 the centre is in row 0. The invader still ends there, but row -1 does not exist,
    // so the write above has to be skipped.
    Enemy& e = putEnemy(0, ENEMY_INVADER, 10 * 16, -4);
    e.param = 10 * 16;
    updateEnemies();
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(cellAt(10, 0), TILE_GROWTH + 1);
}

TEST_F(InvaderTest, OutsideTheMapItEndsOnlyBelowTheGroundLine) {
    // The ground line is 128 - 20 = 108 and the comparison is strict: row 109 ends the invader,
    // row 108 does not. Being left of or above the map is not enough by itself.
    Enemy& low = putEnemy(0, ENEMY_INVADER, -5 * 16, 109 * 16);   // row 109, left of the map
    Enemy& high = putEnemy(1, ENEMY_INVADER, -5 * 16, 108 * 16);  // row 108: not below
    Enemy& above = putEnemy(2, ENEMY_INVADER, 10 * 16, -40 * 16);
    low.param = high.param = above.param = 10 * 16;
    updateEnemies();
    EXPECT_EQ(low.kind, 0);
    EXPECT_NE(high.kind, 0);
    EXPECT_NE(above.kind, 0);
}

// Landing sets the kind to 0, but the same pass goes on to move the record and probe it for shots.
// Its fields must therefore stay usable until the end of the frame.
TEST_F(InvaderTest, LandedInvaderStillMovesAndIsProbedThisFrame) {
    setCell(10, 50, TILE_SURFACE);
    Enemy& e = putEnemy(0, ENEMY_INVADER, 10 * 16, 50 * 16);
    e.vx = 16;
    putShot(0, 10 * 16 + 1, 50 * 16);
    updateEnemies();
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(e.fineX, 10 * 256 + 16);
    EXPECT_EQ(shots[0].kind, 0);  // the hit ends the shot and counts...
    EXPECT_EQ(ShotsHit[0], 1);
    EXPECT_EQ(Score[0], 0);  // ...but scores nothing
}

// Homing changes the speed by one per frame and tests only the bound on the side it is heading
// for. A speed of 32 is cut to 20 when the target lies to the right, but falls slowly when it lies
// to the left.
TEST_F(EnemyTest, HomingBoundsAreOneSided) {
    const uint32_t seed = seedWithoutCourseChange(3, 8);
    // Target to the right: one step cuts 32 to the bound.
    Enemy& e = putEnemy(0, ENEMY_SPIKER, 100, 300);
    e.steerTimer = 0;
    e.vx = 32;
    seedRandom(seed);
    updateEnemies();
    EXPECT_EQ(e.vx, 20);
    // Target to the left: one per homing frame.
    resetEnemyState();
    Enemy& f = putEnemy(0, ENEMY_SPIKER, 500, 300);
    f.steerTimer = 0;
    f.vx = 32;
    seedRandom(seed);
    for (int32_t expected : {31, 30, 29}) {
        updateEnemies();
        EXPECT_EQ(f.vx, expected);
    }
    EXPECT_EQ(f.vy, 0);  // level with the target: no step
}

TEST_F(EnemyTest, StraightFlightNeitherSteersNorHomes) {
    Enemy& e = putEnemy(0, ENEMY_SPIKER, 100, 100);
    e.steerTimer = 3;
    e.vx = 40;
    // While steerTimer is above 0 it only counts down, so the frame makes no draw and the speed of
    // 40 stays, even above the homing bound.
    const uint32_t before = randomState();
    updateEnemies();
    EXPECT_EQ(e.steerTimer, 2);
    EXPECT_EQ(e.vx, 40);
    EXPECT_EQ(randomState(), before);
    // 1600 + 40 is 1640, and 1640 >> 4 gives pixel 102. The fraction stays in fineX, so slow
    // movement is not lost between frames.
    EXPECT_EQ(e.fineX, 100 * 16 + 40);
    EXPECT_EQ(e.x, e.fineX >> 4);
}

// One row of expected steering: the chance of a change, then the new timer as random(timerRange) +
// timerBase, then a kick of kick - random(2 * kick) on each axis, and the code the enemy has
// afterwards.
struct SteerCase {
    int32_t kind;
    int32_t chanceLimit;  // change when random(10) > limit; -1: always
    int32_t timerRange, timerBase, kick;
    int32_t kindAfter;
};

TEST_F(EnemyTest, CourseChangesDrawInTableOrder) {
    // The three spiker codes move on to the next one with each course change and wrap from the
    // third to the first. The other kinds here keep their code.
    const SteerCase cases[] = {
        {ENEMY_CARRIER, 7, 20, 10, 6, ENEMY_CARRIER},   {ENEMY_SPIKER, 8, 8, 5, 4, ENEMY_SPIKER_2},
        {ENEMY_SPIKER_2, 8, 8, 5, 4, ENEMY_SPIKER_3},   {ENEMY_SPIKER_3, 8, 8, 5, 4, ENEMY_SPIKER},
        {ENEMY_SPLINTER, 8, 8, 5, 4, ENEMY_SPLINTER},   {ENEMY_SHRAPNEL, 8, 8, 5, 4, ENEMY_SHRAPNEL},
        {ENEMY_ORB, 7, 10, 5, 5, ENEMY_ORB},            {ENEMY_INVADER, 7, 10, 5, 5, ENEMY_INVADER},
        {ENEMY_LIFEBUG, -1, 30, 20, 16, ENEMY_LIFEBUG},
    };
    GameScreen = SCREEN_TITLE;  // carriers home on the ship here, no target point needed
    for (const SteerCase& c : cases) {
        // Find a seed whose first draw makes the change.
        uint32_t seed = 1;
        if (c.chanceLimit >= 0)
            for (;; ++seed) {
                seedRandom(seed);
                if (random(10) > c.chanceLimit) break;
            }
        resetEnemyState();
        Enemy& e = putEnemy(0, c.kind, 300, 300);  // on the ship's spot: homing adds nothing
        e.steerTimer = 0;
        e.param = c.kind == ENEMY_INVADER ? 300 : 9;  // an invader aims at the map's bottom
        e.vx = e.vy = 0;
        enemyTick = 0;
        seedRandom(seed);
        // A down ship cannot be touched, but its position still serves as the homing target.
        ShipDown[0] = 1;  // no contact
        updateEnemies();
        seedRandom(seed);
        // The chance costs one draw before the timer and the kicks. A lifebug changes course
        // without it, so skipping this line for -1 keeps the replay in step.
        if (c.chanceLimit >= 0) random(10);
        const int32_t timer = random(c.timerRange) + c.timerBase;
        const int32_t vx = c.kick - random(2 * c.kick);
        // The invader is level with its goal column but still above the map's bottom, so homing
        // adds 1 to the downward kick.
        const int32_t vy = c.kick - random(2 * c.kick) + (c.kind == ENEMY_INVADER ? 1 : 0);
        EXPECT_EQ(e.steerTimer, timer) << c.kind;
        EXPECT_EQ(e.vx, vx) << c.kind;
        EXPECT_EQ(e.vy, vy) << c.kind;
        EXPECT_EQ(e.kind, c.kindAfter) << c.kind;
        if (c.kind == ENEMY_LIFEBUG) {
            EXPECT_EQ(e.param, 8);
        }
        ShipDown[0] = 0;
    }
}

TEST_F(EnemyTest, SomeCodesNeverSteer) {
    for (int32_t kind : {ENEMY_INVADER_2, ENEMY_INVADER_3}) {
        resetEnemyState();
        makeMap({.width = 64, .height = 128, .stage = 3});
        Enemy& e = putEnemy(0, kind, 300, 300);
        e.param = 300;
        e.steerTimer = 0;
        // With the timer at 0 a steering kind would draw here. These two codes must leave both the
        // generator and the timer as they were.
        const uint32_t before = randomState();
        ShipDown[0] = 1;
        updateEnemies();
        EXPECT_EQ(randomState(), before) << kind;
        EXPECT_EQ(e.steerTimer, 0);
    }
}

TEST_F(EnemyTest, LifebugLeavesAtItsTwoHundredFirstDecision) {
    Enemy& e = putEnemy(0, ENEMY_LIFEBUG, 300, 300);
    e.steerTimer = 0;
    e.param = 200;
    ShipDown[0] = 1;  // untouchable: it homes on the ship's spot
    int decisions = 0;
    // Decisions lie some 50 frames apart at most, so 201 of them need about 10000 frames. The
    // limit of 20000 only keeps a failing run from looping without end.
    for (int frame = 0; frame < 20000 && e.kind != 0; ++frame) {
        // Counted before the update, because the update that decides also sets a new timer. Param
        // 200 lasts for 200 decisions, and the next one frees the bug.
        if (e.steerTimer == 0) ++decisions;
        updateEnemies();
    }
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(decisions, 201);
}

struct OutcomeCase {
    int32_t kind;
    int32_t param;
    int32_t infest;     // touching the ship
    int32_t score;      // hit by a shot
    bool survivesShot;  // an armoured orb
    int splinters;      // splinters released by either
    bool sparks, blast;
};

// Puts the enemy at pixel (300, 300) and moves ship 0 out of reach. Ship 1 stays on the enemy's
// spot from the base SetUp, which matters as soon as PlayerCount is 2.
class OutcomeTest : public EnemyTest {
protected:
    static constexpr int32_t kEnemyX = 300, kEnemyY = 300;
    void SetUp() override {
        EnemyTest::SetUp();
        putShip(0, 1000 * 16, 1000 * 16, 270);  // far away unless moved
    }
};

// A carrier releases param + 1 splinters, so param 2 gives 3. The orb appears twice because param
// is its armour: at 2 a shot only wears it down, at 0 the shot ends it in a blast.
const OutcomeCase kOutcomes[] = {
    {ENEMY_CARRIER, 2, 50, 15, false, 3, false, false},   {ENEMY_SPIKER, 0, 100, 5, false, 0, true, false},
    {ENEMY_SPIKER_2, 0, 100, 5, false, 0, true, false},   {ENEMY_SPIKER_3, 0, 100, 5, false, 0, true, false},
    {ENEMY_SPLINTER, 0, 200, 2, false, 0, false, false},  {ENEMY_SHRAPNEL, 0, 200, 0, false, 0, false, false},
    {ENEMY_ORB, 2, 500, 10, true, 0, false, false},       {ENEMY_ORB, 0, 500, 10, false, 0, false, true},
    {ENEMY_INVADER, 100, 25, 4, false, 0, false, false},  {ENEMY_INVADER_3, 100, 25, 4, false, 0, false, false},
};

TEST_F(OutcomeTest, TouchingTheShip) {
    for (const OutcomeCase& c : kOutcomes) {
        for (int32_t s : {0, 1}) {
            resetEnemyState();
            resetEffectState();
            PlayerCount = 2;
            Infest[0] = Infest[1] = 10;
            putShip(0, 1000 * 16, 1000 * 16, 270);
            putShip(1, 1000 * 16, 1000 * 16, 270);
            putShip(s, (kEnemyX + 11) * 16, (kEnemyY - 11) * 16, 270);
            // The enemy belongs to the other player, which shows that the touched ship takes the
            // infestation while the splinters inherit the carrier's owner.
            Enemy& e = putEnemy(5, c.kind, kEnemyX, kEnemyY, 1 - s);
            e.param = c.param;
            updateEnemies();
            // Compared with the old kind and not with 0, since a freed record may be filled again
            // at once by a splinter.
            EXPECT_NE(e.kind, c.kind) << c.kind;
            EXPECT_EQ(Infest[s], 10 + c.infest) << c.kind;
            EXPECT_EQ(Infest[1 - s], 10);
            EXPECT_EQ(liveEnemies(ENEMY_SPLINTER), c.splinters) << c.kind;
            if (c.splinters) {
                // The splinters take the lowest free records, at the carrier.
                EXPECT_EQ(enemies[0].kind, ENEMY_SPLINTER);
                EXPECT_EQ(enemies[0].fineX, kEnemyX * 16);
                EXPECT_EQ(enemies[0].owner, 1 - s);
            }
            EXPECT_EQ(liveEffects(EFFECT_SPARK) + liveEffects(EFFECT_BLAST), 0);
        }
    }
}

TEST_F(OutcomeTest, ShipEdgesAreStrict) {
    // A distance of 11 px touches and 12 px does not.
    for (int32_t d : {11, 12}) {
        resetEnemyState();
        Infest[0] = 0;
        putShip(0, (kEnemyX - d) * 16, kEnemyY * 16, 270);
        putEnemy(0, ENEMY_SPIKER, kEnemyX, kEnemyY);
        updateEnemies();
        EXPECT_EQ(Infest[0], d == 11 ? 100 : 0) << d;
    }
    // Player two is only touchable in a two-player game; a down ship never.
    resetEnemyState();
    // Ship 0 still stands 12 px away from the last round of the loop, so only ship 1 could touch
    // the enemy here.
    putShip(1, kEnemyX * 16, kEnemyY * 16, 270);
    putEnemy(0, ENEMY_SPIKER, kEnemyX, kEnemyY);
    updateEnemies();
    EXPECT_EQ(Infest[1], 0);
    EXPECT_EQ(enemies[0].kind, ENEMY_SPIKER);
    PlayerCount = 2;
    ShipDown[1] = 1;
    updateEnemies();
    EXPECT_EQ(enemies[0].kind, ENEMY_SPIKER);
}

TEST_F(OutcomeTest, HitByAShot) {
    for (const OutcomeCase& c : kOutcomes) {
        resetEnemyState();
        resetEffectState();
        // SetUp left ship 1 on the enemy's spot, where it would count as a touch in a two-player
        // game. The reset has to come before putShip, or it would undo the placement of ship 0.
        resetShipState();
        resetShotState();
        putShip(0, 1000 * 16, 1000 * 16, 270);
        Score[1] = 0;
        ShotsHit[1] = 0;
        PlayerCount = 2;
        Enemy& e = putEnemy(5, c.kind, kEnemyX, kEnemyY, 0);
        e.param = c.param;
        // The shot is 7 px off on both axes and belongs to player two, while the enemy is owned by
        // player one. Hit, score and new owner must all follow the shooter.
        putShot(3, kEnemyX + 7, kEnemyY - 7, 1);
        seedRandom(21);
        updateEnemies();
        EXPECT_EQ(shots[3].kind, 0);
        EXPECT_EQ(ShotsHit[1], 1);
        EXPECT_EQ(Score[1], c.score) << c.kind;
        EXPECT_EQ(e.owner, 1);  // it now homes on the shooter
        if (c.survivesShot) {
            EXPECT_EQ(e.kind, c.kind);
            EXPECT_EQ(e.param, c.param - 1);
        } else {
            EXPECT_NE(e.kind, c.kind) << c.kind;
        }
        EXPECT_EQ(liveEnemies(ENEMY_SPLINTER), c.splinters) << c.kind;
        if (c.splinters) {
            EXPECT_EQ(enemies[0].owner, 1);
        }
        EXPECT_EQ(liveEffects(EFFECT_BLAST), c.blast ? 1 : 0) << c.kind;
        if (c.blast) {
            EXPECT_EQ(effects[0].x, kEnemyX);
            EXPECT_EQ(effects[0].y, kEnemyY);
        }
        if (c.sparks) {
            // Draws: the shot hit comes after steering, which is skipped.
            seedRandom(21);
            int expected = 0;
            // The limit is drawn again before each spark, not once for the burst. If the limits
            // come out as 3 and then 1, the first spark passes (0 < 3) and the second does not (1
            // < 1), leaving one spark.
            while (expected < random(4) + 1) {
                ++expected;
                random(3), random(6), random(6), random(20);  // each spark's own draws
            }
            EXPECT_EQ(liveEffects(EFFECT_SPARK), expected);
            EXPECT_GE(expected, 1);
            EXPECT_LE(expected, 5);
        } else {
            EXPECT_EQ(liveEffects(EFFECT_SPARK), 0);
        }
    }
}

TEST_F(OutcomeTest, OrbWithArmourThreeEndsInABlastOnItsFourthHit) {
    Enemy& e = putEnemy(0, ENEMY_ORB, kEnemyX, kEnemyY);
    e.param = 3;
    for (int hit = 1; hit <= 4; ++hit) {
        // A hit uses up the shot, so each round needs a new one. Armour goes 3, 2, 1, 0 and the
        // fourth hit ends the orb. Each hit scores 10, including those it survives.
        putShot(0, kEnemyX, kEnemyY);
        updateEnemies();
        EXPECT_EQ(e.kind == 0, hit == 4) << hit;
    }
    EXPECT_EQ(Score[0], 40);
    EXPECT_EQ(liveEffects(EFFECT_BLAST), 1);
}

TEST_F(OutcomeTest, Lifebug) {
    putShip(0, kEnemyX * 16, kEnemyY * 16, 270);
    Lives[0] = 2;
    Infest[0] = 900;
    Energy[0] = 300;
    putEnemy(0, ENEMY_LIFEBUG, kEnemyX, kEnemyY).param = 50;
    updateEnemies();
    EXPECT_EQ(enemies[0].kind, 0);
    EXPECT_EQ(Lives[0], 3);
    EXPECT_EQ(Infest[0], 0);
    EXPECT_EQ(Energy[0], 1000);

    // With the ship out of reach only the shot can end the second lifebug. It then scores 20 and
    // gives no life, so Lives stays at 3.
    putShip(0, 1000 * 16, 1000 * 16, 270);
    putEnemy(0, ENEMY_LIFEBUG, kEnemyX, kEnemyY).param = 50;
    putShot(0, kEnemyX, kEnemyY);
    updateEnemies();
    EXPECT_EQ(enemies[0].kind, 0);
    EXPECT_EQ(Score[0], 20);
    EXPECT_EQ(Lives[0], 3);
}

// Both probes apply in one frame. The shot is used up and scores its 5, but the spiker ends as on
// a touch: the ship is infested and no sparks appear.
TEST_F(OutcomeTest, ShotWhileTouchingTheShipCountsAsTouch) {
    putShip(0, kEnemyX * 16, kEnemyY * 16, 270);
    putEnemy(0, ENEMY_SPIKER, kEnemyX, kEnemyY);
    putShot(0, kEnemyX, kEnemyY);
    updateEnemies();
    EXPECT_EQ(shots[0].kind, 0);
    EXPECT_EQ(Score[0], 5);
    EXPECT_EQ(Infest[0], 100);
    EXPECT_EQ(liveEffects(EFFECT_SPARK), 0);
}

TEST_F(OutcomeTest, FullTableCarrierBurstsIntoOneSplinter) {
    // The fillers are 40 px apart and far from ship and carrier, so none of them meets anything
    // during the update.
    for (int i = 0; i < kEnemyCount; ++i) putEnemy(i, ENEMY_SHRAPNEL, 2000 + 40 * i, 2000);
    putEnemy(0, ENEMY_CARRIER, kEnemyX, kEnemyY).param = 1;
    putShot(0, kEnemyX, kEnemyY);
    updateEnemies();
    // Param 1 asks for two splinters, but the only free record is the carrier's own. It must be
    // freed before the splinters are placed, or not even one would fit.
    EXPECT_EQ(enemies[0].kind, ENEMY_SPLINTER);
    EXPECT_EQ(liveEnemies(ENEMY_SHRAPNEL), kEnemyCount - 1);
}

TEST_F(OutcomeTest, CarriersMeetingInPlayFoundAVrillox) {
    carrierTargets[2] = {20 * 16, 30 * 16, 1};
    setCell(20, 30, TILE_GROWTH);
    putEnemy(0, ENEMY_CARRIER, kEnemyX, kEnemyY).param = 2;
    // A distance of 7 px on both axes is still a meeting. The params differ, and it is target
    // point 2, that of the lower record, which moves.
    putEnemy(1, ENEMY_CARRIER, kEnemyX + 7, kEnemyY - 7).param = 5;
    seedRandom(4);
    updateEnemies();
    EXPECT_EQ(enemies[0].kind, 0);
    EXPECT_EQ(enemies[1].kind, 0);
    EXPECT_EQ(vrilloxCount, 1);
    // 300 >> 4 is 18, so the Vrillox stands in the cell where the carriers met, not at the target
    // point.
    EXPECT_EQ(vrilloxTable[0].x, kEnemyX >> 4);
    EXPECT_EQ(vrilloxTable[0].y, kEnemyY >> 4);
    EXPECT_EQ(cellAt(20, 30), TILE_EMPTY);
    // The target point moved to a drawn empty cell, in steps of cells.
    seedRandom(4);
    random(4);  // the Vrillox phase
    const int32_t rx = random(64 - 20) + 10, ry = random(128 - 20) + 10;
    EXPECT_EQ(carrierTargets[2].x, rx * 16);
    EXPECT_EQ(carrierTargets[2].y, ry * 16);
    EXPECT_EQ(liveEnemies(ENEMY_SPLINTER), 0);
}

// Eight pixels on one axis are enough to miss, although the other axis matches exactly.
TEST_F(OutcomeTest, CarriersEightApartDoNotMeet) {
    carrierTargets[0] = {kEnemyX, kEnemyY, 1};
    putEnemy(0, ENEMY_CARRIER, kEnemyX, kEnemyY);
    putEnemy(1, ENEMY_CARRIER, kEnemyX + 8, kEnemyY);
    updateEnemies();
    EXPECT_EQ(liveEnemies(ENEMY_CARRIER), 2);
    EXPECT_EQ(vrilloxCount, 0);
}

TEST_F(OutcomeTest, CarriersMeetingWithAFullVrilloxTableJustVanish) {
    for (MapObject& v : vrilloxTable) v = {1, 1, 0, 5};
    // With all 64 records in use no Vrillox can be founded. The carriers are freed all the same,
    // but the target point and its growth stay, since moving them depends on the founding.
    vrilloxCount = 64;
    carrierTargets[3] = {20 * 16, 30 * 16, 1};
    setCell(20, 30, TILE_GROWTH);
    putEnemy(0, ENEMY_CARRIER, kEnemyX, kEnemyY).param = 3;
    putEnemy(1, ENEMY_CARRIER, kEnemyX + 1, kEnemyY + 1).param = 3;
    updateEnemies();
    EXPECT_EQ(liveEnemies(ENEMY_CARRIER), 0);
    EXPECT_EQ(vrilloxCount, 64);
    EXPECT_EQ(carrierTargets[3].x, 20 * 16);
    EXPECT_EQ(cellAt(20, 30), TILE_GROWTH);
}

TEST_F(OutcomeTest, CarriersHomeOnTheirTargetPointInPlay) {
    // The point lies to the lower left while ship 0 is to the lower right. A vx of -1 therefore
    // shows that the carrier follows its point and not the ship.
    carrierTargets[4] = {kEnemyX - 100, kEnemyY + 100, 1};
    Enemy& e = putEnemy(0, ENEMY_CARRIER, kEnemyX, kEnemyY);
    e.param = 4;
    e.steerTimer = 0;
    uint32_t seed = seedWithoutCourseChange(1, 7);
    seedRandom(seed);
    updateEnemies();
    EXPECT_EQ(e.vx, -1);
    EXPECT_EQ(e.vy, 1);
}

// Keeps the scene of OutcomeTest and changes only the screen, so a different outcome here comes
// from GameScreen alone.
class TitleTest : public OutcomeTest {
protected:
    void SetUp() override {
        OutcomeTest::SetUp();
        GameScreen = SCREEN_TITLE;
    }
};

TEST_F(TitleTest, CarriersMeetingChangeNothing) {
    carrierTargets[2] = {20 * 16, 30 * 16, 1};
    putEnemy(0, ENEMY_CARRIER, kEnemyX, kEnemyY).param = 2;
    // The same 7 px distance makes two carriers meet in play. Here both must stay, and the target
    // point with them.
    putEnemy(1, ENEMY_CARRIER, kEnemyX + 7, kEnemyY - 7).param = 2;
    updateEnemies();
    EXPECT_EQ(liveEnemies(ENEMY_CARRIER), 2);
    EXPECT_EQ(vrilloxCount, 0);
    EXPECT_EQ(carrierTargets[2].x, 20 * 16);
}

TEST_F(TitleTest, CarriersHomeOnTheShipAndEndThere) {
    putShip(0, (kEnemyX + 5) * 16, (kEnemyY - 5) * 16, 270);
    Infest[0] = 0;
    // A param of 200 is far beyond the indices a spawn draws, so the update must not use it to
    // look up a target point on this screen.
    putEnemy(0, ENEMY_CARRIER, kEnemyX, kEnemyY).param = 200;  // no target point used
    putEnemy(1, ENEMY_ORB, kEnemyX + 900, kEnemyY);
    updateEnemies();
    EXPECT_EQ(enemies[0].kind, 0);
    EXPECT_EQ(Infest[0], 0);  // outside play a touch only frees the enemy
    EXPECT_EQ(liveEnemies(ENEMY_SPLINTER), 0);
    EXPECT_EQ(enemies[1].kind, ENEMY_ORB);
}

TEST_F(TitleTest, ShotsAndPlayerTwoDoNothingOutsidePlay) {
    PlayerCount = 2;
    putShip(1, kEnemyX * 16, kEnemyY * 16, 270);
    putEnemy(0, ENEMY_SPIKER, kEnemyX, kEnemyY);
    putEnemy(1, ENEMY_ORB, kEnemyX + 500, kEnemyY);
    putShot(0, kEnemyX + 500, kEnemyY);
    updateEnemies();
    EXPECT_EQ(enemies[0].kind, ENEMY_SPIKER);
    EXPECT_EQ(enemies[1].kind, ENEMY_ORB);
    // The shot is still used up on contact, though the orb it reached keeps its kind.
    EXPECT_EQ(shots[0].kind, 0);
}

TEST_F(EnemyTest, StageTwoSpawnsOutOfSightAllOnOneSpot) {
    makeMap({.width = 64, .height = 64, .stage = 2});
    putShip(0, 500 * 16, 500 * 16, 0);
    seedRandom(8);
    spawnEnemies(ENEMY_SPIKER, 3, 0);
    seedRandom(8);
    int32_t sx, sy;
    // Redraws both coordinates until the spot is at least 320 px to the side of the ship or 240 px
    // above or below it. With the ship at 500 that means x up to 180 or from 820, or y up to 260
    // or from 740.
    do {
        sx = random(64) * 16;
        sy = random(64) * 16;
    } while (!(sx <= 500 - 320 || sx >= 500 + 320 || sy <= 500 - 240 || sy >= 500 + 240));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(enemies[i].kind, ENEMY_SPIKER);
        // The spot is drawn once, before the first enemy, so all three share it. Only the
        // velocities are drawn for each enemy.
        EXPECT_EQ(enemies[i].fineX, sx * 16);
        EXPECT_EQ(enemies[i].fineY, sy * 16);
        EXPECT_EQ(enemies[i].vx, random(64) - 32);
        EXPECT_EQ(enemies[i].vy, random(64) - 32);
    }
    // No Vrillox is needed in stage 2; a finished ship gets none.
    PlayerShip[0].finished = 1;
    spawnEnemies(ENEMY_ORB, 1, 0);
    EXPECT_EQ(liveEnemies(ENEMY_ORB), 0);
}

}  // namespace
}  // namespace vx::testing
