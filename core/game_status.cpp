/*
 * Keeps the game's counters as plain globals and steps them through stages 1, 2, 3 and back to 1
 * with Round one higher.
 */
#include "core/game_status.h"

namespace vx {

int32_t PlayerCount = 1;
int32_t Round = 0;
int32_t Stage = 0;
int32_t BonusThreshold[kMaxPlayers] = {};
int32_t Lives[kMaxPlayers] = {};
int32_t Score[kMaxPlayers] = {};
int32_t ShotsFired[kMaxPlayers] = {};
int32_t ShotsHit[kMaxPlayers] = {};
uint8_t Paused = 0;
int32_t splitScreenMode = 0;

void nextStageStatus() {
    // From stage 0 the first call gives stage 1 and leaves Round alone.
    if (Stage >= 3) {
        Stage = 1;
        ++Round;
    } else {
        ++Stage;
    }
}

void resetGameStatus() {
    PlayerCount = 1;
    Round = 0;
    Stage = 0;
    for (int p = 0; p < kMaxPlayers; ++p) BonusThreshold[p] = Lives[p] = Score[p] = ShotsFired[p] = ShotsHit[p] = 0;
    Paused = 0;
    splitScreenMode = 0;
}

}  // namespace vx
