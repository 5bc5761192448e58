// The soak's invariant checks: quiet on a sound game, and each one catches
// the fault it is there for.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "actors/effects.h"
#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "actors/shots.h"
#include "core/game_status.h"
#include "core/random.h"
#include "hiscore/hiscores.h"
#include "frames/new_game.h"
#include "shell/reset.h"
#include "frames/stage_build.h"
#include "tools/headless/invariants.h"
#include "world/tile_map.h"

namespace vx {
namespace {

// Each test runs on the same global game state: the fixture resets it, builds a stage and records
// a baseline, then a test writes straight into the maps, tables and counters. invariantViolation()
// then answers with an empty string or with a text naming the broken record. The baseline matters
// for the score tables, because a table is only reported as unsorted if it was in order when
// noteInvariantStart() last ran. Changes made before that call are therefore judged differently
// from changes made after it.
class SoakInvariants : public ::testing::Test {
protected:
    void SetUp() override {
        resetAllState();
        seedRandom(4);
        startNewGame(2);
        Stage = 3;
        Round = 2;
        setupStage();
        ASSERT_NE(mapCells, nullptr);
        // At least one live record is needed below, where a test dereferences the result of its
        // search without checking it.
        ASSERT_GT(vrilloxCount, 0);
        noteInvariantStart();
    }
    void TearDown() override { resetAllState(); }
};

TEST_F(SoakInvariants, HoldInAFreshStageWithLiveActors) {
    enemies[3] = {100, 100, 1600, 1600, 5, 5, ENEMY_ORB, 0, 2, 0};
    effects[0] = {100, 100, 1, 1, 10, EFFECT_BLAST, 0};
    shots[0] = {50, 50, 3, 3, 0, SHOT_PLAYER, 0};
    EXPECT_EQ(invariantViolation(), "");
}

TEST_F(SoakInvariants, HoldWhileSeveralRecordsShareACell) {
    // Two records on one cell count twice, and the count says so.
    const MapObject first = *std::find_if(vrilloxTable, vrilloxTable + kMapObjectCount,
                                          [](const MapObject& v) { return v.live != 0; });
    MapObject* freeRecord = std::find_if(vrilloxTable, vrilloxTable + kMapObjectCount,
                                         [](const MapObject& v) { return v.live == 0; });
    ASSERT_NE(freeRecord, vrilloxTable + kMapObjectCount);
    *freeRecord = first;
    // The count has to rise with the copied record; raised alone, it is the first fault in the
    // table further down.
    ++vrilloxCount;
    EXPECT_EQ(invariantViolation(), "");
}

struct Fault {
    const char* what;
    std::function<void()> make;
    const char* reported;
};

TEST_F(SoakInvariants, EachFaultIsReportedWithWhereItIs) {
    // The lambdas capture nothing and read the globals when called, so mapWidth is that of the
    // stage just built. Index 2 * mapWidth + 7 is column 7 of row 2, reported as (7, 2).
    const Fault faults[] = {
        {"count one too high", [] { ++vrilloxCount; }, "live Vrillox records"},
        {"maze marker left in play", [] { mapCells[2 * mapWidth + 7] = TILE_TUNNEL; }, "cell (7, 2) holds tile code 56"},
        {"code between the tables", [] { mapCells[mapWidth * mapHeight - 1] = 40; }, "holds tile code 40"},
        {"code 1", [] { mapCells[0] = 1; }, "cell (0, 0) holds tile code 1"},
        {"tank record with a Vrillox live value", [] { tankTable[5] = {10, 10, 0, LIVE_VRILLOX}; }, "tankTable[5] has live 5"},
        {"mine frame past its last", [] { mineTable[1] = {10, 10, 10, LIVE_MINE}; }, "mineTable[1] has phase 10"},
        {"record outside the map", [] { tankTable[0] = {mapWidth, 3, 0, LIVE_TANK}; }, "tankTable[0] lies outside"},
        {"enemy with a probe code", [] { enemies[9].kind = 43; }, "enemies[9] has kind 43"},
        {"effect with an enemy kind", [] { effects[2].kind = ENEMY_ORB; }, "effects[2] has kind 38"},
        {"shot of another kind", [] { shots[15].kind = 1; }, "shots[15] has kind 1"},
        {"ship beyond the fixed-point range", [] { PlayerShip[1].fineY = -(1 << 27); }, "PlayerShip[1] at"},
        {"enemy beyond the range", [] { enemies[0] = {0, 0, 1 << 27, 0, 0, 0, ENEMY_SPIKER, 0, 0, 0}; }, "enemies[0] at"},
        {"shot beyond the range", [] { shots[1] = {1 << 23, 0, 0, 0, 0, SHOT_PLAYER, 0}; }, "shots[1] at"},
        {"fighters out of order", [] { fighterTable.entries[4].score = fighterTable.entries[3].score + 1; },
         "fighterTable is no longer sorted"},
        {"teams out of order", [] { teamTable.entries[9].score = teamTable.entries[0].score + 1; },
         "teamTable is no longer sorted"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        // Rebuilds the stage and the baseline for each entry, so that one fault can't hide or
        // cause the next report.
        SetUp();
        fault.make();
        EXPECT_NE(invariantViolation().find(fault.reported), std::string::npos) << invariantViolation();
    }
}

TEST_F(SoakInvariants, ATableFoundUnsortedInTheFileMayStayUnsorted) {
    fighterTable.entries[0].score = 0;  // as a loaded file may hold it
    // Taken again after the edit, so the lowered first score belongs to the baseline.
    noteInvariantStart();
    EXPECT_EQ(invariantViolation(), "");
    // This table was still in order at the baseline, so the exemption for the other one doesn't
    // cover it.
    teamTable.entries[1].score = teamTable.entries[0].score + 1;
    EXPECT_NE(invariantViolation().find("teamTable"), std::string::npos);
}

TEST_F(SoakInvariants, NoMapNoMapChecks) {
    freeTileMap();
    // Count and live records are cleared together so that they still agree.
    vrilloxCount = 0;
    for (MapObject& v : vrilloxTable) v.live = 0;
    EXPECT_EQ(invariantViolation(), "");
}

}  // namespace
}  // namespace vx
