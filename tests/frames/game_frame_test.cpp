/*
 * Checks GameFrame, one frame of play: the views, status bars, radar and pause caption it draws,
 * and its rules for spawning enemies, seeding tanks, giving bonus lives and choosing the next
 * screen. The tests write the game's globals directly, run one or more frames and read back pixels
 * or tables. Many set Paused, which stops movement, spawning and seeding but neither the drawing
 * nor the bonus lives and end-of-stage checks, so those can be tested with everything else
 * standing still. The fixture seeds the random numbers, so each run makes the same draws.
 */
#include "frames/game_frame.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <string>
#include <vector>

#include "actors/effects.h"
#include "actors/enemies.h"
#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "actors/shots.h"
#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/random.h"
#include "core/screen.h"
#include "frames/new_game.h"
#include "frames/stage_build.h"
#include "tests/case_names.h"
#include "tests/view/test_support.h"
#include "view/starfield.h"
#include "view/status_bar.h"
#include "world/stage_setup.h"
#include "world/tile_map.h"

namespace vx {
namespace {

using testing::areaBlank;
using testing::screenPixel;
using testing::spriteAt;

class GameFrameTest : public testing::ViewTest {
protected:
    void SetUp() override {
        testing::ViewTest::SetUp();
        seedRandom(12345);
        startNewGame(1);
        Stage = 3;
        Round = 1;
        vrilloxCount = 1;  // keeps the empty stage-3 map from ending
        // Stars would otherwise put pixels into areas that the tests expect to be blank.
        testing::hideStars();
    }
    // Changes only the player count and the lives, so the fixture's stage and its empty map stay
    // as they are. buildStage starts a whole new game instead.
    static void twoPlayers() {
        PlayerCount = 2;
        Lives[0] = Lives[1] = 2;
    }
    // A ship's position is held twice, in pixels and in sixteenths of a pixel, and the two must
    // agree: x 1000 goes with fineX 16000.
    static void shipAt(int32_t p, int32_t x, int32_t y) {
        PlayerShip[p].x = x;
        PlayerShip[p].y = y;
        PlayerShip[p].fineX = x * 16;
        PlayerShip[p].fineY = y * 16;
    }
    // A real stage, as the screen state machine builds it.
    static void buildStage(int32_t stage, int32_t round, int32_t players) {
        startNewGame(players);
        Stage = stage;
        // Stage and Round must be set between these two calls, since starting a game resets them
        // and setupStage builds from them.
        Round = round;
        setupStage();
        GameScreen = SCREEN_PLAY;
    }
};

struct SplitCase {
    int32_t dx, dy, mode;
    bool split;
};

std::ostream& operator<<(std::ostream& out, const SplitCase& c) {
    return out << "dx " << c.dx << " dy " << c.dy << (c.mode ? " always split" : " automatic")
               << (c.split ? ": two halves" : ": one view");
}

class SplitThresholdTest : public GameFrameTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitThresholdTest, SharedWithin550By330) {
    // The limits are inclusive and count in both directions: 550 across and 330 down still share
    // one view, while 551 or 331 alone splits it. Mode 1 splits even with both ships on the same
    // spot.
    const SplitCase c = GetParam();
    twoPlayers();
    splitScreenMode = c.mode;
    // Pausing keeps the ships exactly at the distance under test while the views are still drawn.
    Paused = 1;
    shipAt(0, 1000, 1000);
    shipAt(1, 1000 + c.dx, 1000 + c.dy);
    GameFrame();
    ASSERT_EQ(GameScreen, SCREEN_PLAY);
    // With these ship positions and an empty map, colour 225 shows at the two points only when the
    // screen is drawn as two halves.
    EXPECT_EQ(screenPixel(303, 300) == 225, c.split);
    EXPECT_EQ(screenPixel(335, 79) == 225, c.split);
}

INSTANTIATE_TEST_SUITE_P(Distances, SplitThresholdTest,
                         ::testing::Values(SplitCase{550, 330, 0, false}, SplitCase{-550, -330, 0, false},
                                           SplitCase{551, 0, 0, true}, SplitCase{-551, 0, 0, true},
                                           SplitCase{0, 331, 0, true}, SplitCase{0, -331, 0, true},
                                           SplitCase{0, 0, 1, true}, SplitCase{550, 330, 1, true}),
                         testing::CaseName());

TEST_F(GameFrameTest, SharedCameraIsTheMidpointWithArithmeticShift) {
    twoPlayers();
    Paused = 1;
    shipAt(0, 0, 0);
    shipAt(1, -1, -3);  // midpoint (-1, -2), not (0, -1)
    setCell(5, 0, TILE_BLOCK);
    GameFrame();
    // The camera is at (-1 >> 1, -3 >> 1) = (-1, -2). Cell 5 starts at pixel 80, so the block
    // appears at 80 + 1 right of the view's centre 320 and at 0 + 2 below 272. Division rounding
    // towards zero would put it one pixel off both ways.
    EXPECT_TRUE(spriteAt(80 + 1 + 320, 272 + 2, 1, 13));
}

TEST_F(GameFrameTest, SplitHalvesFollowTheirShips) {
    twoPlayers();
    Paused = 1;
    shipAt(0, 0, 0);
    shipAt(1, 1000, 0);
    setCell(1, 0, TILE_BLOCK);   // 16 right of ship 1
    setCell(64, 0, TILE_BLOCK);  // 24 right of ship 2
    GameFrame();
    // The left half is centred on x 160 and the right one on x 488, both on y 272. Cell 64 starts
    // at pixel 1024, 24 right of the second ship at 1000, so it appears at 512.
    EXPECT_TRUE(spriteAt(160 + 16, 272, 1, 13));
    EXPECT_TRUE(spriteAt(488 + 24, 272, 1, 13));
}

TEST_F(GameFrameTest, OneViewFollowsTheShipStillInPlay) {
    twoPlayers();
    Paused = 1;
    shipAt(0, 0, 0);
    shipAt(1, 1000, 0);
    setCell(64, 0, TILE_BLOCK);  // 24 right of ship 2
    // The ships are 1000 apart, which would split the screen, but a ship that is down no longer
    // counts. The single view then centres on ship 2 at x 320.
    ShipDown[0] = 1;
    GameFrame();
    EXPECT_TRUE(spriteAt(320 + 24, 272, 1, 13));
    EXPECT_NE(screenPixel(303, 300), 225);
}

TEST_F(GameFrameTest, BarPositionsForOneAndTwoPlayers) {
    Paused = 1;
    GameFrame();
    EXPECT_TRUE(spriteAt(164, 0, 4, 2));
    // The counter goes up once for each bar drawn, so one bar makes it 1 and the two bars of the
    // next frame make it 3.
    EXPECT_EQ(barBlink, 1);

    // GameFrame draws over what is there, so the single bar has to be wiped before the two-player
    // layout is looked at.
    ClearDrawTarget();
    twoPlayers();
    GameFrame();
    EXPECT_TRUE(spriteAt(354, 0, 4, 9));
    EXPECT_TRUE(spriteAt(4, 0, 4, 2));
    EXPECT_EQ(barBlink, 3);
}

TEST_F(GameFrameTest, RadarOnlyOnThePlanet) {
    Paused = 1;
    GameFrame();
    EXPECT_EQ(screenPixel(430, 0), 0);
    EXPECT_EQ(screenPixel(494, 30), 0);
    // Stage 1 is the planet. The same two points, black in stage 3, must now carry the radar's
    // colour 255.
    Stage = 1;
    invaderQuota = 5;
    GameFrame();
    EXPECT_EQ(screenPixel(430, 0), 255);
    EXPECT_EQ(screenPixel(494, 30), 255);
}

TEST_F(GameFrameTest, PauseCaptionBlinksSixtyOfEightyOne) {
    Paused = 1;
    // Each call wipes the target first, or the caption of an earlier frame would still be there in
    // the blank part of the cycle. The two end sprites are matched and the whole box must not be
    // empty.
    auto frameShowsCaption = [] {
        ClearDrawTarget();
        GameFrame();
        return spriteAt(270, 220, 8, 0) && spriteAt(366, 220, 8, 3) && !areaBlank(270, 220, 398, 252);
    };
    for (int32_t frame = 1; frame <= 59; ++frame) {
        ASSERT_TRUE(frameShowsCaption()) << frame;
        EXPECT_EQ(PauseBlink, frame);
    }
    // The counter shows the caption from 1 to 59, hides it from 60 to 80 and wraps to 0, which
    // shows it again. That is 60 frames with and 21 without. The lambda's result is not needed
    // here, since the box itself is checked.
    for (int32_t frame = 60; frame <= 80; ++frame) {
        frameShowsCaption();
        EXPECT_TRUE(areaBlank(270, 220, 398, 252)) << frame;
    }
    EXPECT_TRUE(frameShowsCaption());
    EXPECT_EQ(PauseBlink, 0);

    Paused = 0;
    GameFrame();
    EXPECT_EQ(PauseBlink, 0);
}

// Everything a frame of play may change, but the view's own counters.
struct PlaySnapshot {
    int32_t itemSeed, spawn;
    PlayerShipRecord ships[kMaxPlayers];
    int32_t energy[kMaxPlayers], infest[kMaxPlayers], down[kMaxPlayers], lives[kMaxPlayers], score[kMaxPlayers];
    Enemy enemyTable[kEnemyCount];
    Shot shotTable[kShotCount];
    Effect effectTable[kEffectCount];
    MapObject vrillox[kMapObjectCount], tanks[kMapObjectCount], mines[kMapObjectCount];
    Star stars[kStarCount][kMaxPlayers];
    // A vector and not an array, since the map's size is read from mapWidth and mapHeight when the
    // snapshot is taken.
    std::vector<uint8_t> cells;
    uint32_t randomValue;
    int32_t screen;

    // Copies the tables as raw bytes. A new piece of play state needs a member, a copy here and a
    // comparison in operator==; if one is left out, a change to it goes unnoticed.
    static PlaySnapshot take() {
        PlaySnapshot s;
        s.itemSeed = ItemSeedTimer;
        s.spawn = SpawnTimer;
        std::memcpy(s.ships, PlayerShip, sizeof s.ships);
        std::memcpy(s.energy, Energy, sizeof s.energy);
        std::memcpy(s.infest, Infest, sizeof s.infest);
        std::memcpy(s.down, ShipDown, sizeof s.down);
        std::memcpy(s.lives, Lives, sizeof s.lives);
        std::memcpy(s.score, Score, sizeof s.score);
        std::memcpy(s.enemyTable, enemies, sizeof s.enemyTable);
        std::memcpy(s.shotTable, shots, sizeof s.shotTable);
        std::memcpy(s.effectTable, effects, sizeof s.effectTable);
        std::memcpy(s.vrillox, vrilloxTable, sizeof s.vrillox);
        std::memcpy(s.tanks, tankTable, sizeof s.tanks);
        std::memcpy(s.mines, mineTable, sizeof s.mines);
        std::memcpy(s.stars, starfield, sizeof s.stars);
        s.cells.assign(mapCells, mapCells + mapWidth * mapHeight);
        // Including the generator's state means that even a random draw with no visible effect
        // counts as a change.
        s.randomValue = randomState();
        s.screen = GameScreen;
        return s;
    }
    bool operator==(const PlaySnapshot& o) const {
        return itemSeed == o.itemSeed && spawn == o.spawn && !std::memcmp(ships, o.ships, sizeof ships) &&
               !std::memcmp(energy, o.energy, sizeof energy) && !std::memcmp(infest, o.infest, sizeof infest) &&
               !std::memcmp(down, o.down, sizeof down) && !std::memcmp(lives, o.lives, sizeof lives) &&
               !std::memcmp(score, o.score, sizeof score) &&
               !std::memcmp(enemyTable, o.enemyTable, sizeof enemyTable) &&
               !std::memcmp(shotTable, o.shotTable, sizeof shotTable) &&
               !std::memcmp(effectTable, o.effectTable, sizeof effectTable) &&
               !std::memcmp(vrillox, o.vrillox, sizeof vrillox) && !std::memcmp(tanks, o.tanks, sizeof tanks) &&
               !std::memcmp(mines, o.mines, sizeof mines) && !std::memcmp(stars, o.stars, sizeof stars) &&
               cells == o.cells && randomValue == o.randomValue && screen == o.screen;
    }
};

TEST_F(GameFrameTest, PausedFramesChangeNothingButPauseBlink) {
    buildStage(3, 1, 2);
    // Something in motion everywhere: ships, stars, enemies, a shot, an effect.
    PlayerShip[0].vx = 40;
    PlayerShip[1].vy = -24;
    ActionHeld[ACTION_THRUST][0] = 1;
    ActionHeld[ACTION_FIRE][1] = 1;
    spawnEnemies(ENEMY_SPIKER, 3, 0);
    spawnEnemies(ENEMY_ORB, 1, 1);
    fireShot(0);
    spawnEffect(PlayerShip[0].x, PlayerShip[0].y, EFFECT_BLAST);
    // Both timers are set to the values at which seeding and spawning fall due, so a paused frame
    // that ran either of them would show at once.
    ItemSeedTimer = 2000;
    SpawnTimer = 500;
    Paused = 1;

    const PlaySnapshot before = PlaySnapshot::take();
    for (int32_t i = 0; i < 5; ++i) GameFrame();
    EXPECT_TRUE(PlaySnapshot::take() == before);
    EXPECT_EQ(PauseBlink, 5);

    Paused = 0;
    GameFrame();
    // The counter-check: one unpaused frame from the same setup must change the snapshot, which
    // proves that the snapshot can see changes. Both timers fire and start again, at no more than
    // 250 and 300.
    EXPECT_FALSE(PlaySnapshot::take() == before);
    EXPECT_LE(ItemSeedTimer, 250);
    EXPECT_LE(SpawnTimer, 300);
}

struct SpawnCase {
    int32_t stage, round, players;
    int32_t low, high;  // the reset value after a spawn
    bool seen;          // a spiker or orb finds no Vrillox to start from on a fresh planet
};

std::ostream& operator<<(std::ostream& out, const SpawnCase& c) {
    return out << "stage " << c.stage << " round " << c.round << ", " << c.players
               << (c.players == 1 ? " player" : " players") << ": reset between " << c.low << " and " << c.high;
}

class SpawnResetTest : public GameFrameTest, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(SpawnResetTest, SpawnAtFiveHundredThenResetWithCap) {
    const SpawnCase c = GetParam();
    buildStage(c.stage, c.round, c.players);
    // The frame that takes the timer from 499 to 500 spawns nothing; the spawn comes in the next
    // frame, which finds it at 500. That is why GameFrame is called twice.
    SpawnTimer = 499;
    GameFrame();
    EXPECT_EQ(SpawnTimer, 500);
    int32_t before = 0;
    for (const Enemy& e : enemies) before += e.kind != 0;
    // Two-player games pick a target at random; both are alive here.
    GameFrame();
    int32_t after = 0;
    for (const Enemy& e : enemies) after += e.kind != 0;
    // Where no new enemy can be counted on, only the timer's new value is checked.
    if (c.seen) {
        EXPECT_GT(after, before);
    }
    EXPECT_GE(SpawnTimer, c.low);
    EXPECT_LE(SpawnTimer, c.high);
}

// The range depends on stage, round and players, and is capped at 300. Stage 1 in round 6 with two
// players and stage 3 in round 13 are at the cap, so low and high are the same there.
INSTANTIATE_TEST_SUITE_P(Schedules, SpawnResetTest,
                         ::testing::Values(SpawnCase{1, 1, 1, 25, 125, false}, SpawnCase{2, 1, 1, 25, 125, true},
                                           SpawnCase{3, 1, 1, 25, 275, true}, SpawnCase{3, 2, 2, 100, 300, true},
                                           SpawnCase{1, 6, 2, 300, 300, false},
                                           SpawnCase{3, 13, 1, 300, 300, true}), testing::CaseName());

// What one draw of random(n) must give, inclusive.
struct Draw {
    // Unlike many such functions, random(n) can return n itself: the cases below ask for 10 from
    // random(10) and 100 from random(100).
    int32_t n, low, high;
};

struct ScheduleCase {
    const char* name;
    int32_t stage, players;
    std::vector<Draw> draws;  // the frame's first draws, in order
    int32_t kind;             // ENEMY_SPIKER stands for all its codes, ENEMY_INVADER likewise
    int32_t count;
    int32_t owner;
};

std::ostream& operator<<(std::ostream& out, const ScheduleCase& c) { return out << c.name; }

// Folds the several codes of one kind into the first, so a case need not know which one was drawn.
// A spiker may have its base code or that plus 2 or 3; the code plus 1 is left as it is and would
// fail the comparison.
int32_t kindFamily(int32_t code) {
    if (code == ENEMY_SPIKER || code == ENEMY_SPIKER + 2 || code == ENEMY_SPIKER + 3) return ENEMY_SPIKER;
    if (code >= ENEMY_INVADER && code <= ENEMY_INVADER + 2) return ENEMY_INVADER;
    return code;
}

class SpawnScheduleTest : public GameFrameTest, public ::testing::WithParamInterface<ScheduleCase> {};

// A frame whose schedule is due draws first the target player (two players
// only), then the stage's choice and the count; the seed is picked so that
// those draws give the case's values.
TEST_P(SpawnScheduleTest, KindAndCountByStage) {
    const ScheduleCase& c = GetParam();
    Stage = c.stage;
    PlayerCount = c.players;
    shipAt(0, 1000, 1000);
    shipAt(1, 1400, 1000);
    Energy[0] = Energy[1] = 1000;
    placeVrillox(20, 20);  // spikers, orbs, carriers and lifebugs start from a Vrillox
    // Leaves room for the largest wave in the cases, eleven invaders.
    invaderQuota = 100;
    // Seeding falls due at 2000, so it stays out of this frame and its random draws.
    ItemSeedTimer = 0;

    uint32_t seed = 0;
    bool found = false;
    // Tries the seeds 1, 2, 3 and so on, making the same draws as the frame will, in the same
    // order. A seed fits only if every draw is within its range. The order and the arguments must
    // match the code under test exactly, or the frame would see other values than the case names.
    while (!found && seed < 1000000) {
        seedRandom(++seed);
        found = true;
        for (const Draw& d : c.draws) {
            const int32_t v = random(d.n);
            found = found && v >= d.low && v <= d.high;
        }
    }
    ASSERT_TRUE(found);
    // The search has used up the draws, so the generator is set back to the start of the sequence
    // it found.
    seedRandom(seed);
    SpawnTimer = 500;
    GameFrame();

    int32_t count = 0;
    // Every record in use must be of the expected kind and aimed at the expected player, so a
    // stray extra enemy fails the test as surely as a missing one.
    for (const Enemy& e : enemies) {
        if (e.kind == 0) continue;
        EXPECT_EQ(kindFamily(e.kind), c.kind) << "seed " << seed;
        EXPECT_EQ(e.owner, c.owner) << "seed " << seed;
        ++count;
    }
    EXPECT_EQ(count, c.count) << "seed " << seed;
    EXPECT_LE(SpawnTimer, 300);
}

// The last draw sets the size of a group: spikers come as the draw plus one, invaders as the draw
// plus three. InvasionFourSpikers draws 3 and gets 4, InvasionElevenInvaders draws 8 and gets 11.
// The cases sit at the edges of each range, such as t = 3 for spikers, 4 for the orb and 5 for
// invaders.
INSTANTIATE_TEST_SUITE_P(
    Stages, SpawnScheduleTest,
    ::testing::Values(
        // The invasion: t = random(10).
        ScheduleCase{"InvasionOneSpiker", 1, 1, {{10, 0, 0}, {3, 0, 0}}, ENEMY_SPIKER, 1, 0},
        ScheduleCase{"InvasionFourSpikers", 1, 1, {{10, 3, 3}, {3, 3, 3}}, ENEMY_SPIKER, 4, 0},
        ScheduleCase{"InvasionOrb", 1, 1, {{10, 4, 4}}, ENEMY_ORB, 1, 0},
        ScheduleCase{"InvasionThreeInvaders", 1, 1, {{10, 5, 5}, {8, 0, 0}}, ENEMY_INVADER, 3, 0},
        ScheduleCase{"InvasionElevenInvaders", 1, 1, {{10, 10, 10}, {8, 8, 8}}, ENEMY_INVADER, 11, 0},
        // The maze: t = random(5).
        ScheduleCase{"MazeOneSpiker", 2, 1, {{5, 0, 0}, {2, 0, 0}}, ENEMY_SPIKER, 1, 0},
        ScheduleCase{"MazeThreeSpikers", 2, 1, {{5, 3, 3}, {2, 2, 2}}, ENEMY_SPIKER, 3, 0},
        ScheduleCase{"MazeOrbAtFour", 2, 1, {{5, 4, 4}}, ENEMY_ORB, 1, 0},
        ScheduleCase{"MazeOrbAtFive", 2, 1, {{5, 5, 5}}, ENEMY_ORB, 1, 0},
        // The final battle: random(100) below 96, then t = random(7); else a lifebug.
        ScheduleCase{"BattleCarrier", 3, 1, {{100, 0, 95}, {7, 0, 0}}, ENEMY_CARRIER, 1, 0},
        ScheduleCase{"BattleOrbAtOne", 3, 1, {{100, 95, 95}, {7, 1, 1}}, ENEMY_ORB, 1, 0},
        ScheduleCase{"BattleOrbAtTwo", 3, 1, {{100, 0, 95}, {7, 2, 2}}, ENEMY_ORB, 1, 0},
        ScheduleCase{"BattleOneSpiker", 3, 1, {{100, 0, 95}, {7, 3, 3}, {2, 0, 0}}, ENEMY_SPIKER, 1, 0},
        ScheduleCase{"BattleThreeSpikers", 3, 1, {{100, 0, 95}, {7, 7, 7}, {2, 2, 2}}, ENEMY_SPIKER, 3, 0},
        ScheduleCase{"BattleLifebugAt96", 3, 1, {{100, 96, 96}}, ENEMY_LIFEBUG, 1, 0},
        ScheduleCase{"BattleLifebugAt100", 3, 1, {{100, 100, 100}}, ENEMY_LIFEBUG, 1, 0},
        // Two players: random(1) picks the target before anything else.
        ScheduleCase{"TwoPlayersSpikersForPlayerTwo", 3, 2, {{1, 1, 1}, {100, 0, 95}, {7, 4, 4}, {2, 1, 1}},
                     ENEMY_SPIKER, 2, 1},
        ScheduleCase{"TwoPlayersInvadersForPlayerOne", 1, 2, {{1, 0, 0}, {10, 6, 6}, {8, 5, 5}}, ENEMY_INVADER, 8,
                     0}),
    testing::CaseName());

TEST_F(GameFrameTest, SpawnTimerWaitsWhileItsTargetIsOut) {
    buildStage(3, 1, 1);
    SpawnTimer = 10;
    // Lives of -1 mean the player is out. With the only target gone, the timer must stand still at
    // 10 and the game is over.
    Lives[0] = -1;
    GameFrame();
    EXPECT_EQ(SpawnTimer, 10);
    EXPECT_EQ(GameScreen, SCREEN_GAME_OVER);
}

TEST_F(GameFrameTest, HalfTheTargetsMissWhenPlayerTwoIsOut) {
    buildStage(3, 1, 2);
    Lives[1] = -1;
    // Each frame picks one of the two players at random, and the timer moves only if the one
    // picked is still in. Over 200 frames that gives about 100, with wide bounds for chance, and
    // stays below the 500 that would reset it.
    SpawnTimer = 0;
    for (int32_t i = 0; i < 200; ++i) GameFrame();
    EXPECT_GT(SpawnTimer, 60);
    EXPECT_LT(SpawnTimer, 140);
}

TEST_F(GameFrameTest, OnePlayerGameNeverMovesShipTwo) {
    buildStage(3, 1, 1);
    // Held keys for the second player must have no effect in a one-player game: his ship record
    // stays the same byte for byte, and no shot in the table is his.
    ActionHeld[ACTION_THRUST][1] = 1;
    ActionHeld[ACTION_RIGHT][1] = 1;
    ActionHeld[ACTION_FIRE][1] = 1;
    const PlayerShipRecord before = PlayerShip[1];
    for (int32_t i = 0; i < 30; ++i) GameFrame();
    EXPECT_EQ(std::memcmp(&before, &PlayerShip[1], sizeof before), 0);
    for (const Shot& s : shots) EXPECT_TRUE(s.kind == 0 || s.owner == 0);
}

struct EndCase {
    const char* name;
    int32_t stage, players;
    // One value per player. Lives of 0 still mean in play, on the last life; -1 means out.
    int32_t finished0, finished1, lives0, lives1;
    // What is left or done in the stage: Vrillox remaining, invaders to be released in all,
    // invaders released so far, and enemies alive.
    int32_t vrillox, quota, released, alive;
    int32_t screen;
};

std::ostream& operator<<(std::ostream& out, const EndCase& c) { return out << c.name; }

class StageEndTest : public GameFrameTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(StageEndTest, DecidesTheNextScreen) {
    const EndCase c = GetParam();
    Paused = 1;  // the tests run whether paused or not
    Stage = c.stage;
    PlayerCount = c.players;
    PlayerShip[0].finished = c.finished0;
    PlayerShip[1].finished = c.finished1;
    Lives[0] = c.lives0;
    Lives[1] = c.lives1;
    vrilloxCount = c.vrillox;
    invaderQuota = c.quota;
    invadersReleased = c.released;
    enemiesAlive = c.alive;
    GameFrame();
    EXPECT_EQ(GameScreen, c.screen) << c.name;
}

// The maze ends once each player still in has finished; in a one-player game the second player's
// flag must not count. The battle ends with the last Vrillox. The invasion also needs the quota
// reached or passed and no enemy alive. If every player is out, the game is over, even when the
// stage was won.
INSTANTIATE_TEST_SUITE_P(
    Rules, StageEndTest,
    ::testing::Values(
        EndCase{"maze, one finished", 2, 1, 1, 0, 2, 2, 1, 0, 0, 0, SCREEN_NEXT_STAGE},
        EndCase{"maze, one flying", 2, 1, 0, 1, 2, 2, 1, 0, 0, 0, SCREEN_PLAY},
        EndCase{"maze, finished and out", 2, 2, 1, 0, 2, -1, 1, 0, 0, 0, SCREEN_NEXT_STAGE},
        EndCase{"maze, out and finished", 2, 2, 0, 1, -1, 2, 1, 0, 0, 0, SCREEN_NEXT_STAGE},
        EndCase{"maze, finished and flying", 2, 2, 1, 0, 2, 2, 1, 0, 0, 0, SCREEN_PLAY},
        EndCase{"maze, both finished", 2, 2, 1, 1, 0, 0, 1, 0, 0, 0, SCREEN_NEXT_STAGE},
        EndCase{"maze, both out", 2, 2, 1, 1, -1, -1, 1, 0, 0, 0, SCREEN_GAME_OVER},
        EndCase{"battle won", 3, 1, 0, 0, 2, 2, 0, 0, 0, 0, SCREEN_STAGE_CLEARED},
        EndCase{"battle won, last life gone", 3, 1, 0, 0, -1, 2, 0, 0, 0, 0, SCREEN_GAME_OVER},
        EndCase{"battle won, one of two out", 3, 2, 0, 0, -1, 2, 0, 0, 0, 0, SCREEN_STAGE_CLEARED},
        EndCase{"battle going on", 3, 1, 0, 0, 2, 2, 1, 0, 0, 0, SCREEN_PLAY},
        EndCase{"invasion over", 1, 1, 0, 0, 2, 2, 0, 10, 10, 0, SCREEN_NEXT_STAGE},
        EndCase{"invasion, quota passed", 1, 1, 0, 0, 2, 2, 0, 10, 12, 0, SCREEN_NEXT_STAGE},
        EndCase{"invasion, enemy left", 1, 1, 0, 0, 2, 2, 0, 10, 10, 1, SCREEN_PLAY},
        EndCase{"invasion, Vrillox left", 1, 1, 0, 0, 2, 2, 1, 10, 10, 0, SCREEN_PLAY},
        EndCase{"invasion, invaders to come", 1, 1, 0, 0, 2, 2, 0, 10, 9, 0, SCREEN_PLAY}), testing::CaseName());

TEST_F(GameFrameTest, LastVrilloxAndLastLifeInOneFrameIsGameOver) {
    buildStage(3, 1, 1);
    // One Vrillox left, with a shot on its cell; the ship is out of energy on
    // its last life.
    for (MapObject& v : vrilloxTable)
        if (v.live) freeCell(vrilloxTable, v.x, v.y);
    // The count is set by hand so that it agrees with the emptied table, and placing one Vrillox
    // makes it exactly 1.
    vrilloxCount = 0;
    placeVrillox(20, 20);
    ASSERT_EQ(vrilloxCount, 1);
    freeAllShots();
    // Cell 20 starts at pixel 20 * 16 = 320, so the shot begins on the Vrillox and hits it in the
    // first frame.
    shots[0] = {20 * 16, 20 * 16, 0, 0, 0, SHOT_PLAYER, 0};
    Lives[0] = 0;
    Energy[0] = -1;

    GameFrame();
    EXPECT_EQ(vrilloxCount, 0);
    EXPECT_EQ(Lives[0], -1);
    EXPECT_EQ(GameScreen, SCREEN_PLAY);  // decided at the start of the next frame
    // Now both endings are due at once, no Vrillox left and no life left, and losing must win over
    // clearing the stage.
    GameFrame();
    EXPECT_EQ(GameScreen, SCREEN_GAME_OVER);
}

TEST_F(GameFrameTest, BonusLifeAtTheThreshold) {
    Paused = 1;
    // Reaching the threshold exactly is enough; the score need not pass it.
    Score[0] = BonusThreshold[0];
    const int32_t lives = Lives[0];
    const int32_t threshold = BonusThreshold[0];
    GameFrame();
    EXPECT_EQ(Lives[0], lives + 1);
    EXPECT_EQ(BonusThreshold[0], threshold + kBonusLifeStep);
    // The threshold has moved up by one step, so the same score must not earn a second life.
    GameFrame();
    EXPECT_EQ(Lives[0], lives + 1);
}

struct BonusCase {
    const char* name;
    int32_t players;
    int32_t score[kMaxPlayers];
    // After each of three frames: Lives and BonusThreshold of both players.
    int32_t lives[3][kMaxPlayers];
    // The score needed for the next life, which goes up by 2500 each time one is given.
    int32_t threshold[3][kMaxPlayers];
};

std::ostream& operator<<(std::ostream& out, const BonusCase& c) { return out << c.name; }

class BonusLifeTest : public GameFrameTest, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(BonusLifeTest, OneLifePerPlayerAndFrame) {
    const BonusCase& c = GetParam();
    PlayerCount = c.players;
    Score[0] = c.score[0];
    Score[1] = c.score[1];
    Paused = 1;  // bonus lives are handed out whether paused or not
    // Each player gets at most one life a frame. A score of 5400 passes 2500 and then 5000, so the
    // lives go 2, 3, 4 and stop, as the next threshold is 7500. A score of 7500 meets that one too
    // and earns a third life in the third frame.
    for (int frame = 0; frame < 3; ++frame) {
        GameFrame();
        for (int p = 0; p < kMaxPlayers; ++p) {
            EXPECT_EQ(Lives[p], c.lives[frame][p]) << "frame " << frame + 1 << " player " << p + 1;
            EXPECT_EQ(BonusThreshold[p], c.threshold[frame][p]) << "frame " << frame + 1 << " player " << p + 1;
        }
    }
}

// Every game starts with 2 lives and the first bonus at 2500 units.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, BonusLifeTest,
    ::testing::Values(
        BonusCase{"PlayerTwoAtTheThreshold", 2, {0, 2500},
                  {{2, 3}, {2, 3}, {2, 3}}, {{2500, 5000}, {2500, 5000}, {2500, 5000}}},
        BonusCase{"PlayerTwoJustShort", 2, {2499, 2499},
                  {{2, 2}, {2, 2}, {2, 2}}, {{2500, 2500}, {2500, 2500}, {2500, 2500}}},
        // 2400 to 5400 in one go, as a stage bonus may do: the second life a frame later.
        BonusCase{"PlayerOnePastTwoThresholds", 1, {5400, 0},
                  {{3, 2}, {4, 2}, {4, 2}}, {{5000, 2500}, {7500, 2500}, {7500, 2500}}},
        BonusCase{"BothPastSeveralThresholds", 2, {5400, 7500},
                  {{3, 3}, {4, 4}, {4, 5}}, {{5000, 5000}, {7500, 7500}, {7500, 10000}}}),
    testing::CaseName());

TEST_F(GameFrameTest, SeededTankHeldByEveryFreeRecord) {
    Lives[0] = 2;
    shipAt(0, 1000, 1000);
    clearTable(tankTable);
    // Two records that are not free, one near the start and one further on. The seeding must leave
    // both tanks where they are.
    placeTank(tankTable[3], 50, 50);
    placeTank(tankTable[40], 51, 50);
    ItemSeedTimer = 2000;
    GameFrame();
    EXPECT_LE(ItemSeedTimer, 250);
    // Only one new place is chosen, and every free record is pointed at it, so record 0 can serve
    // as the model for the rest.
    const MapObject& first = tankTable[0];
    EXPECT_FALSE(first.x == 50 && first.y == 50);
    for (int32_t i = 0; i < kMapObjectCount; ++i) {
        const MapObject& t = tankTable[i];
        EXPECT_EQ(t.live, LIVE_TANK) << i;
        if (i == 3 || i == 40) continue;
        EXPECT_EQ(t.x, first.x) << i;
        EXPECT_EQ(t.y, first.y) << i;
    }
    // A tank's cell holds one of eight tiles, TILE_TANK up to TILE_TANK + 7.
    EXPECT_GE(cellAt(first.x, first.y), TILE_TANK);
    EXPECT_LE(cellAt(first.x, first.y), TILE_TANK + 7);
    // The column is chosen from 5 to 123, which keeps the tank off the outer columns of the
    // 128-wide map.
    EXPECT_GE(first.x, 5);
    EXPECT_LE(first.x, 123);
}

TEST_F(GameFrameTest, FullMapPlacesNoTank) {
    Lives[0] = 2;
    shipAt(0, -5000, -5000);  // far outside, touching nothing
    // With no empty cell anywhere, the search for a place must still come to an end. The timer
    // starts again as usual, so the next attempt comes later and not in every frame.
    std::fill(mapCells, mapCells + 128 * 128, TILE_BLOCK);
    clearTable(tankTable);
    ItemSeedTimer = 2000;
    GameFrame();
    EXPECT_LE(ItemSeedTimer, 250);
    for (const MapObject& t : tankTable) EXPECT_EQ(t.live, 0);
}

TEST_F(GameFrameTest, SeedTimerCountsToTwoThousand) {
    Lives[0] = 2;
    // As with the spawn timer, reaching the limit and acting on it are two frames: 1999 becomes
    // 2000 here, and a tank would follow only in the next one.
    ItemSeedTimer = 1999;
    GameFrame();
    EXPECT_EQ(ItemSeedTimer, 2000);
    for (const MapObject& t : tankTable) EXPECT_EQ(t.live, 0);
}

}  // namespace
}  // namespace vx
