#include <cstring>

#include "actors/player_ship.h"
#include "shell/game_status.h"
#include "world/tile_map.h"

namespace vx {

PlayerShipRecord PlayerShip[2];

int32_t Energy[2] = {1000, 1000};
int32_t Infest[2] = {0, 0};
int32_t ShipDown[2] = {0, 0};
int32_t fireLatch[2] = {0, 0};
int32_t fireRepeat[2] = {0, 0};
int32_t stopLatch[2] = {0, 0};
int32_t thrustTick[2] = {0, 0};
int32_t energyTick[2] = {0, 0};
int32_t infestTick[2] = {0, 0};

Shot shots[kShotCount];

void placeShip(int32_t player) {
    PlayerShipRecord& ship = PlayerShip[player];
    ship.heading = 270;
    ship.dirX = headingCos(270);
    ship.dirY = headingSin(270);
    ship.vx = 0;
    ship.vy = 0;
    ship.finished = 0;
    // A ship that is down keeps its values until the player continues.
    if (ShipDown[player] == 0) {
        Energy[player] = 1000;
        Infest[player] = 0;
    }
    if (Stage == 1) {
        ship.fineX = mapWidth * 128;
        ship.fineY = mapHeight * 128;
        ship.x = ship.fineX >> 4;
        ship.y = ship.fineY >> 4;
    } else if (Stage == 3) {
        ship.x = -128;
        ship.y = mapHeight * 8;
        ship.fineX = ship.x * 16;
        ship.fineY = ship.y * 16;
    }
}

void resetShipState() {
    std::memset(PlayerShip, 0, sizeof PlayerShip);
    for (int p = 0; p < 2; ++p) {
        Energy[p] = 1000;
        Infest[p] = 0;
        ShipDown[p] = 0;
        fireLatch[p] = 0;
        fireRepeat[p] = 0;
        stopLatch[p] = 0;
        thrustTick[p] = 0;
        energyTick[p] = 0;
        infestTick[p] = 0;
    }
    std::memset(shots, 0, sizeof shots);
}

}  // namespace vx
