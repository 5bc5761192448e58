/*
 * Writes the ships' starting positions, in pixels and sixteenths together; placeShip also stops
 * the ship and points it up, while placeShipsInMaze changes nothing but the position.
 */
#include "actors/ship_placement.h"

#include "actors/player_ship.h"
#include "core/game_status.h"
#include "world/maze.h"
#include "world/tile_map.h"

namespace vx {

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
        // A continue calls this while the ship still counts as down, so continueShip has to refill
        // both values itself.
        Energy[player] = 1000;
        Infest[player] = 0;
    }
    if (Stage == 1) {
        // Half the map: a width of 100 cells gives 12800 here and pixel 800 of 1600.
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

void placeShipsInMaze() {
    for (int32_t p = 0; p < kMaxPlayers; ++p) {
        PlayerShipRecord& ship = PlayerShip[p];
        ship.fineX = kMazeStartColumn[p] * 256;
        ship.fineY = mazeStartRow[p] * 256;
        ship.x = ship.fineX >> 4;
        ship.y = ship.fineY >> 4;
    }
}

}  // namespace vx
