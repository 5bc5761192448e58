/*
 * Puts leftovers of an earlier game into the shared counters and checks which of them startNewGame
 * overwrites and which it leaves.
 */
#include <gtest/gtest.h>

#include "actors/player_ship.h"
#include "core/game_status.h"
#include "frames/new_game.h"
#include "shell/reset.h"

namespace vx {
namespace {

TEST(NewGame, SetsBothPlayersAndLeavesTheRest) {
    resetAllState();
    Score[0] = 900;
    Score[1] = 40;
    ShotsFired[1] = 7;
    ShotsHit[0] = 3;
    ShipDown[0] = ShipDown[1] = 1;
    Lives[1] = -1;
    Stage = 2;
    Round = 4;
    Energy[0] = 123;
    Paused = 1;
    splitScreenMode = 1;
    startNewGame(1);
    EXPECT_EQ(PlayerCount, 1);
    EXPECT_EQ(Stage, 0);
    EXPECT_EQ(Round, 1);
    for (int p = 0; p < kMaxPlayers; ++p) {
        EXPECT_EQ(BonusThreshold[p], 2500);
        EXPECT_EQ(Lives[p], 2) << "player two gets lives in a one-player game too";
        EXPECT_EQ(Score[p], 0);
        EXPECT_EQ(ShotsFired[p], 0);
        EXPECT_EQ(ShotsHit[p], 0);
        EXPECT_EQ(ShipDown[p], 0);
    }
    // Not part of a new game: the odd values set above must survive, so a start that cleared
    // everything would fail here.
    EXPECT_EQ(Energy[0], 123);
    EXPECT_EQ(Paused, 1);
    EXPECT_EQ(splitScreenMode, 1);
    startNewGame(2);
    EXPECT_EQ(PlayerCount, 2);
}

}  // namespace
}  // namespace vx
