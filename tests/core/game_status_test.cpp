/*
 * Checks the status globals after resetAllState, and that nextStageStatus counts stages 1 to 3
 * before moving to stage 1 of the next round.
 */
#include <gtest/gtest.h>

#include "core/game_status.h"
#include "shell/reset.h"

namespace vx {
namespace {

TEST(GameStatus, StartValues) {
    resetAllState();
    EXPECT_EQ(PlayerCount, 1);
    EXPECT_EQ(Round, 0);
    EXPECT_EQ(Stage, 0);
    for (int p = 0; p < kMaxPlayers; ++p) {
        EXPECT_EQ(Lives[p], 0);
        EXPECT_EQ(Score[p], 0);
        EXPECT_EQ(BonusThreshold[p], 0);
    }
    EXPECT_EQ(Paused, 0);
    EXPECT_EQ(splitScreenMode, 0);
}

TEST(GameStatus, NextStageRunsRoundAfterRound) {
    resetAllState();
    // Stage 0 comes before the first stage, so the first call gives round 1, stage 1.
    Stage = 0;
    Round = 1;
    const int expected[][2] = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}};
    for (const auto& [round, stage] : expected) {
        nextStageStatus();
        EXPECT_EQ(Round, round);
        EXPECT_EQ(Stage, stage);
    }
}

}  // namespace
}  // namespace vx
