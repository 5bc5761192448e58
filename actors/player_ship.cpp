// One frame of a player's ship: continue, fire, refill, turn, thrust and the
// two axis moves against the map; the shot it fires; the loss check.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>

#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "actors/ship_placement.h"
#include "actors/shots.h"
#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/random.h"
#include "sound/sound_effects.h"
#include "world/tile_map.h"

namespace vx {

PlayerShipRecord PlayerShip[kMaxPlayers];

int32_t Energy[kMaxPlayers] = {1000, 1000};
int32_t Infest[kMaxPlayers] = {0, 0};
int32_t ShipDown[kMaxPlayers] = {0, 0};
int32_t fireLatch[kMaxPlayers] = {0, 0};
int32_t fireRepeat[kMaxPlayers] = {0, 0};
int32_t stopLatch[kMaxPlayers] = {0, 0};
int32_t thrustTick[kMaxPlayers] = {0, 0};
int32_t energyTick[kMaxPlayers] = {0, 0};
int32_t infestTick[kMaxPlayers] = {0, 0};

namespace {

int32_t centreCell(int32_t fine) { return ((fine >> 4) + 8) >> 4; }

void bounce(int32_t& v, int32_t& f) {
    v = -v;
    f += v;
}

// What a ship meets in a filled cell, on the axis whose velocity and fine
// position are v and f.
void touchCell(int32_t p, int32_t cx, int32_t cy, int32_t& v, int32_t& f) {
    PlayerShipRecord& ship = PlayerShip[p];
    const uint8_t code = cellAt(cx, cy);
    if ((code >= TILE_GROWTH && code <= TILE_GROWTH + 3) || code == TILE_BLOCK) {
        bounce(v, f);
        // Speed has no limit, so the square is taken wide.
        const int64_t speed2 = int64_t{ship.vx} * ship.vx + int64_t{ship.vy} * ship.vy;
        const int64_t infest = Infest[p] + speed2 / 32;
        Infest[p] = static_cast<int32_t>(std::min<int64_t>(infest, std::numeric_limits<int32_t>::max()));
    } else if (code >= TILE_TANK && code <= TILE_TANK + 7) {
        restartEffect(TANK);
        freeCell(tankTable, cx, cy);
        Energy[p] = std::min(Energy[p] + 250, 1000);
        Score[p] += 1;
    } else if (code >= TILE_MINE && code <= TILE_MINE + 9) {
        bounce(v, f);
        restartEffect(MIENE);
        Infest[p] += 700;
        freeCell(mineTable, cx, cy);
    } else {
        bounce(v, f);
    }
}

// Speed has no limit, but 32 bits have: a ship flown this far into open
// space (512 of the largest worlds) stops at the edge.
constexpr int32_t kFineEdge = 1 << 26;

void moveAxis(int32_t& f, int32_t& v) {
    const int64_t to = int64_t{f} + v;
    if (to > kFineEdge || to < -kFineEdge) {
        f = to > 0 ? kFineEdge : -kFineEdge;
        v = 0;
    } else {
        f = static_cast<int32_t>(to);
    }
}

// Thrust along one axis stops dead at 0 rather than passing through it.
void thrustAxis(int32_t& v, int32_t d) {
    if (signOf(v) * signOf(v + d) == -1)
        v = 0;
    else
        v += d;
}

void continueShip(int32_t q) {
    Energy[q] = 1000;
    Infest[q] = 0;
    if (Lives[q] > 0) placeShip(q);
    PlayerShipRecord& ship = PlayerShip[q];
    ship.vx = ship.vy = ship.stepX = ship.stepY = 0;
    Lives[q] -= 1;
    ShipDown[q] = 0;
    if (Stage == 2) freeEnemiesOf(q);
}

void setHeading(PlayerShipRecord& ship, int32_t heading) {
    ship.heading = heading;
    ship.dirX = headingCos(heading);
    ship.dirY = headingSin(heading);
}

}  // namespace

int32_t headingCos(int32_t degrees) {
    return static_cast<int32_t>(64.0 * std::cos(degrees * std::numbers::pi / 180.0));
}

int32_t headingSin(int32_t degrees) {
    return static_cast<int32_t>(64.0 * std::sin(degrees * std::numbers::pi / 180.0));
}

int32_t signOf(int32_t v) { return (v > 0) - (v < 0); }

void updateShip(int32_t p) {
    PlayerShipRecord& ship = PlayerShip[p];

    // 1. Stage-2 finish line and parking.
    if (Stage == 2 && (ship.x >> 4) > mapWidth - 4) {
        const int32_t parking = mapWidth * 256 + 3000;
        if (ship.fineX >= parking) {
            ship.fineX = parking;
            ship.vx = ship.vy = 0;
            return;
        }
        if (ship.finished == 0) freeEnemiesOf(p);
        ship.finished = 1;
    }

    // 2. Continue, for both players in every call. A player who is out of the
    // game stays out: the key does nothing for Lives below 0.
    for (int32_t q = 0; q < kMaxPlayers; ++q)
        if (ShipDown[q] == 1 && FunctionKeyHeld[q] && Lives[q] >= 0) continueShip(q);

    // 3. Fire: on the press, then after 50 frames, then every 6.
    const int32_t f = actionActive(p, ACTION_FIRE) ? 1 : 0;
    if (f != fireLatch[p]) {
        if (fireLatch[p] == 0) {
            fireLatch[p] = 1;
            fireShot(p);
            fireRepeat[p] = 0;
        } else {
            fireLatch[p] = 0;
        }
    }
    if (f == 1) {
        if (fireRepeat[p] >= 50) {
            fireShot(p);
            fireRepeat[p] = 45;
        } else {
            fireRepeat[p] += 1;
        }
    } else {
        fireRepeat[p] = 0;
    }

    // 4.
    if (ShipDown[p] == 1) return;

    // 5. Refill and wear-off.
    if (energyTick[p] < 7) {
        energyTick[p] += 1;
    } else {
        if (Energy[p] < 1000) Energy[p] += 1;
        energyTick[p] = 0;
    }
    if (infestTick[p] < 20) {
        infestTick[p] += 1;
    } else {
        if (Infest[p] > 0) Infest[p] -= 1;
        infestTick[p] = 0;
    }

    // 6. Turning: 0 and 360 are both headings.
    if (actionActive(p, ACTION_RIGHT)) setHeading(ship, ship.heading < 360 ? ship.heading + 3 : 0);
    if (actionActive(p, ACTION_LEFT)) setHeading(ship, ship.heading > 0 ? ship.heading - 3 : 360);

    // 7. Thrust, gravity and full stop act on every 6th frame.
    if (thrustTick[p] < 5) {
        thrustTick[p] += 1;
    } else {
        if (actionActive(p, ACTION_THRUST) && ship.finished == 0) {
            thrustAxis(ship.vx, ship.dirX >> 4);
            thrustAxis(ship.vy, ship.dirY >> 4);
        } else if (Stage == 1 && ship.vy < 256) {
            ship.vy += 1;
        }
        const int32_t s = actionActive(p, ACTION_FULL_STOP) ? 1 : 0;
        if (s != stopLatch[p]) {
            if (stopLatch[p] == 0) {
                ship.vx = ship.vy = 0;
                Energy[p] -= 50;
                stopLatch[p] = 1;
            } else {
                stopLatch[p] = 0;
            }
        }
        thrustTick[p] = 0;
    }

    // 8. Motion in x; a cell outside the map is never touched on this axis.
    ship.stepX = ship.x;
    moveAxis(ship.fineX, ship.vx);
    {
        const int32_t cx = centreCell(ship.fineX), cy = centreCell(ship.fineY);
        if (insideMap(cx, cy) && cellAt(cx, cy) != TILE_EMPTY) touchCell(p, cx, cy, ship.vx, ship.fineX);
    }

    // 9. Stage-2 left wall.
    if (Stage == 2 && ship.fineX < 16) bounce(ship.vx, ship.fineX);

    // 10.
    ship.x = ship.fineX >> 4;

    // 11. Motion in y; beside a stage-1 map its ground band goes on, and
    // below the map the ship bounces back up.
    ship.stepY = ship.y;
    moveAxis(ship.fineY, ship.vy);
    {
        const int32_t cx = centreCell(ship.fineX), cy = centreCell(ship.fineY);
        if (insideMap(cx, cy)) {
            if (cellAt(cx, cy) != TILE_EMPTY) touchCell(p, cx, cy, ship.vy, ship.fineY);
        } else if (Stage == 1 && cy >= mapHeight - 20) {
            bounce(ship.vy, ship.fineY);
            Energy[p] -= std::abs(ship.vy);
        }
    }

    // 12.
    ship.y = ship.fineY >> 4;
    ship.stepX = ship.x - ship.stepX;
    ship.stepY = ship.y - ship.stepY;
}

void fireShot(int32_t p) {
    Shot* shot = nullptr;
    for (Shot& s : shots) {
        if (s.kind == 0) {
            shot = &s;
            break;
        }
    }
    if (shot == nullptr || ShipDown[p] == 1) return;
    // Firing does not test the energy: the next loss check does.
    Energy[p] -= 2;
    const PlayerShipRecord& ship = PlayerShip[p];
    *shot = {ship.x, ship.y, ship.dirX >> 3, ship.dirY >> 3, 0, SHOT_PLAYER, p};
    ShotsFired[p] += 1;
    restartEffect(SHOOT1);
}

void checkShipLoss(int32_t p) {
    if (Infest[p] > 1000) Infest[p] = 1000;
    if ((Energy[p] < 0 || Infest[p] == 1000) && Lives[p] >= 0 && ShipDown[p] == 0) {
        PlayerShipRecord& ship = PlayerShip[p];
        ShipDown[p] = 1;
        restartEffect(GOINGDN);
        if (Lives[p] == 0) Lives[p] = -1;
        ship.vx = ship.vy = 0;
        if (Infest[p] == 1000) {
            if (Stage == 3) {
                const int32_t cx = ship.x >> 4, cy = ship.y >> 4;
                if (insideMap(cx, cy)) placeVrillox(cx, cy);
            } else if (Stage == 1) {
                // The infested ship falls as an invader, outside the quota.
                for (Enemy& e : enemies) {
                    if (e.kind != 0) continue;
                    e.fineX = ship.fineX;
                    e.fineY = ship.fineY;
                    e.x = ship.fineX >> 4;
                    e.y = ship.fineY >> 4;
                    e.vx = e.vy = 0;
                    e.kind = ENEMY_INVADER;
                    e.param = (random(mapWidth - 10) + 5) * 16;
                    break;
                }
            }
        }
    }
    if (Lives[p] < 0) Energy[p] = 0;
}

void resetShipState() {
    std::memset(PlayerShip, 0, sizeof PlayerShip);
    for (int p = 0; p < kMaxPlayers; ++p) {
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
}

}  // namespace vx
