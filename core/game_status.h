// Game-wide values every subsystem reads while a game runs.
#pragma once

#include <cstdint>

namespace vx {

extern int32_t PlayerCount;        // 1 or 2 players in the current game
extern int32_t Round;              // 1 for the first round of a game
extern int32_t Stage;              // 0 before the first stage, then 1..3
extern int32_t BonusThreshold[2];  // score of the next bonus life
extern int32_t Lives[2];           // spare ships; -1: out of the game
extern int32_t Score[2];           // in units of ten points
extern int32_t ShotsFired[2];
extern int32_t ShotsHit[2];
extern uint8_t Paused;
extern int32_t splitScreenMode;    // 0 automatic, 1 always split

constexpr int32_t kBonusLifeStep = 2500;

// Advances Stage, and Round after stage 3.
void nextStageStatus();
void resetGameStatus();

}  // namespace vx
