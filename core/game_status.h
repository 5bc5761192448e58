// Game-wide values every subsystem reads while a game runs.
#pragma once

#include <cstdint>

namespace vx {

// The tables hold both players whatever PlayerCount is.
constexpr int32_t kMaxPlayers = 2;

extern int32_t PlayerCount;        // 1 or 2 players in the current game
extern int32_t Round;              // 1 for the first round of a game
extern int32_t Stage;              // 0 before the first stage, then 1..3
extern int32_t BonusThreshold[kMaxPlayers];  // score of the next bonus life
extern int32_t Lives[kMaxPlayers];           // spare ships; -1: out of the game
extern int32_t Score[kMaxPlayers];           // in units of ten points
extern int32_t ShotsFired[kMaxPlayers];
extern int32_t ShotsHit[kMaxPlayers];
extern uint8_t Paused;
extern int32_t splitScreenMode;    // 0 automatic, 1 always split

constexpr int32_t kBonusLifeStep = 2500;

// Advances Stage, and Round after stage 3.
void nextStageStatus();
void resetGameStatus();

}  // namespace vx
