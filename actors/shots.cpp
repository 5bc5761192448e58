// Shots in flight and what they hit on the map and on the other ship; the hit
// test every enemy runs, with its scores.
#include "actors/shots.h"

#include <cstring>

#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "core/game_status.h"
#include "core/random.h"
#include "core/screen.h"
#include "sound/sound_effects.h"
#include "world/tile_map.h"

namespace vx {

Shot shots[kShotCount];
int32_t shotLifetime = 0;

namespace {

int32_t enemyScore(int32_t kind) {
    switch (kind) {
    case ENEMY_CARRIER: return 15;
    case ENEMY_SPIKER:
    case ENEMY_SPIKER_2:
    case ENEMY_SPIKER_3: return 5;
    case ENEMY_SPLINTER: return 2;
    case ENEMY_ORB: return 10;
    case ENEMY_INVADER:
    case ENEMY_INVADER_2:
    case ENEMY_INVADER_3: return 4;
    case ENEMY_LIFEBUG: return 20;
    default: return 0;
    }
}

bool strictlyWithin(int32_t v, int32_t low, int32_t high) { return low < v && v < high; }

// The shot has ended in a filled cell; the code decides the rest.
void hitCell(const Shot& shot, int32_t cx, int32_t cy) {
    const uint8_t code = cellAt(cx, cy);
    int32_t& hits = ShotsHit[shot.owner];
    if (code >= TILE_GROWTH && code <= TILE_GROWTH + 3) {
        // Knocked back one stage; the youngest is cleared.
        setCell(cx, cy, code == TILE_GROWTH ? uint8_t{TILE_EMPTY} : static_cast<uint8_t>(code - 1));
        hits += 1;
    } else if (code == TILE_BLOCK) {
        restartEffect(BLOCKGETR);
    } else if (code >= TILE_VRILLOX && code <= TILE_VRILLOX + 7) {
        Score[shot.owner] += 35;
        hits += 1;
        // Records may share a cell: the count follows every record freed.
        vrilloxCount -= freeCell(vrilloxTable, cx, cy);
    } else if (code >= TILE_TANK && code <= TILE_TANK + 7) {
        hits += 1;
        freeCell(tankTable, cx, cy);
    } else if (code >= TILE_MINE && code <= TILE_MINE + 9) {
        restartEffect(MIENE);
        hits += 1;
        freeCell(mineTable, cx, cy);
        releasePieces(ENEMY_SHRAPNEL, random(5) + 1, shot.x, shot.y, shot.x * 16, shot.y * 16, shot.owner);
    }
}

}  // namespace

void updateShots() {
    for (Shot& shot : shots) {
        if (shot.kind == 0) continue;
        const PlayerShipRecord& own = PlayerShip[shot.owner];
        shot.x += shot.vx + own.stepX;
        shot.y += shot.vy + own.stepY;

        // The last move of a shot can still hit.
        shot.age += 1;
        if (shot.age > shotLifetime) shot.kind = 0;

        const int32_t centreX = shot.x + 8, centreY = shot.y + 8;
        if (PlayerCount == 2) {
            const int32_t o = 1 - shot.owner;
            const PlayerShipRecord& other = PlayerShip[o];
            if (strictlyWithin(centreX, other.x, other.x + 16) && strictlyWithin(centreY, other.y, other.y + 16)) {
                Energy[o] -= 50;
                shot.kind = 0;
                ShotsHit[shot.owner] += 1;
            }
        }

        const int32_t cx = centreX >> 4, cy = centreY >> 4;
        if (insideMap(cx, cy)) {
            if (cellAt(cx, cy) == TILE_EMPTY) continue;
            shot.kind = 0;
            hitCell(shot, cx, cy);
        } else if (Stage == 1 && cy >= mapHeight - 20) {
            shot.kind = 0;  // the ground goes on beside the map
        }
    }
}

int32_t probeEnemy(int32_t ex, int32_t ey, int32_t i) {
    Enemy& enemy = enemies[i];
    int32_t result = PROBE_NONE;

    // Every shot is tested: two in one frame both end and both score.
    for (Shot& shot : shots) {
        if (shot.kind == 0) continue;
        if (!strictlyWithin(shot.x + 8, ex, ex + 16) || !strictlyWithin(shot.y + 8, ey, ey + 16)) continue;
        enemy.owner = shot.owner;
        shot.kind = 0;
        ShotsHit[shot.owner] += 1;
        result = PROBE_SHOT;
        Score[shot.owner] += enemyScore(enemy.kind);
    }

    if (enemy.kind == ENEMY_CARRIER) {
        for (int j = 0; j < kEnemyCount; ++j) {
            Enemy& other = enemies[j];
            if (j == i || other.kind != ENEMY_CARRIER) continue;
            if (!strictlyWithin(other.x, ex - 8, ex + 8) || !strictlyWithin(other.y, ey - 8, ey + 8)) continue;
            result = PROBE_CARRIER;
            if (GameScreen == SCREEN_PLAY) other.kind = 0;
        }
    }

    for (int32_t p = 0; p < kMaxPlayers; ++p) {
        if (ShipDown[p] != 0 || (p == 1 && PlayerCount != 2)) continue;
        const PlayerShipRecord& ship = PlayerShip[p];
        if (strictlyWithin(ex, ship.x - 12, ship.x + 12) && strictlyWithin(ey, ship.y - 12, ship.y + 12))
            result = p == 0 ? PROBE_SHIP1 : PROBE_SHIP2;
    }
    return result;
}

void freeAllShots() {
    for (Shot& shot : shots) shot.kind = 0;
}

void setShotLifetime() { shotLifetime = PlayerCount == 1 ? 30 : 25; }

void resetShotState() {
    std::memset(shots, 0, sizeof shots);
    shotLifetime = 0;
}

}  // namespace vx
