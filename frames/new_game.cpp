/*
 * Sets the counters and flags of a fresh game for every player slot, even in a one-player game; it
 * builds no stage.
 */
#include "frames/new_game.h"

#include "actors/player_ship.h"
#include "core/game_status.h"

namespace vx {

void startNewGame(int32_t players) {
    PlayerCount = players;
    Stage = 0;
    Round = 1;
    for (int p = 0; p < kMaxPlayers; ++p) {
        BonusThreshold[p] = kBonusLifeStep;
        Lives[p] = 2;
        ShotsFired[p] = 0;
        ShotsHit[p] = 0;
        Score[p] = 0;
        ShipDown[p] = 0;
    }
}

}  // namespace vx
