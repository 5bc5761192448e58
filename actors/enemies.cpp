// Enemy behaviour: where they appear, how they steer and home, what the
// invaders do on landing and what each kind does when it meets a ship or a shot.
#include "actors/enemies.h"

#include <algorithm>

#include "actors/effects.h"
#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "actors/shots.h"
#include "core/game_status.h"
#include "core/random.h"
#include "core/screen.h"
#include "sound/sound_effects.h"
#include "world/stage_setup.h"
#include "world/tile_map.h"

namespace vx {

int32_t enemyTick;

namespace {

bool isInvader(int32_t kind) { return kind >= ENEMY_INVADER && kind <= ENEMY_INVADER_3; }
bool isSpiker(int32_t kind) {
    return kind == ENEMY_SPIKER || kind == ENEMY_SPIKER_2 || kind == ENEMY_SPIKER_3;
}

// The mask keeps the index within the eight targets whatever param holds, and carriers with equal
// low bits share one target.
CarrierTarget& targetOf(const Enemy& e) { return carrierTargets[e.param & 7]; }

// The live Vrillox nearest to a pixel point, or -1 when none lies within reach.
int nearestVrillox(int32_t px, int32_t py) {
    // The starting limit is just under 16384 squared, so a Vrillox 1024 cells away or farther is
    // not found. On equal distances the lower record wins.
    int64_t best = 0x0FFFFFFF;
    int found = -1;
    for (int i = 0; i < kMapObjectCount; ++i) {
        const MapObject& v = vrilloxTable[i];
        if (v.live == 0) continue;
        const int64_t dx = px - int64_t{16} * v.x, dy = py - int64_t{16} * v.y;
        const int64_t d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

void burstCarrier(Enemy& e) {
    const Enemy carrier = e;  // its own record may take the first splinter
    e.kind = 0;
    restartEffect(EXPL2);
    releasePieces(ENEMY_SPLINTER, 3, carrier.x, carrier.y, carrier.fineX, carrier.fineY, carrier.owner);
}

void foundVrillox(Enemy& e) {
    // With no free record left, the map and the target stay as they are, though the caller has
    // already given up the carriers.
    if (std::all_of(vrilloxTable, vrilloxTable + kMapObjectCount, [](const MapObject& v) { return v.live != 0; }))
        return;
    CarrierTarget& target = targetOf(e);
    const int32_t tx = target.x >> 4, ty = target.y >> 4;
    if (insideMap(tx, ty)) setCell(tx, ty, TILE_EMPTY);
    const int32_t cx = e.x >> 4, cy = e.y >> 4;
    if (insideMap(cx, cy)) placeVrillox(cx, cy);
    int32_t rx = 0, ry = 0;
    // The count bounds the search on a crowded map; if no draw hits an empty cell, the last one
    // becomes the target all the same. Other carriers sharing this target turn to the new place
    // too.
    for (int draws = 0; draws < 10000; ++draws) {
        rx = random(mapWidth - 20) + 10;
        ry = random(mapHeight - 20) + 10;
        if (insideMap(rx, ry) && cellAt(rx, ry) == TILE_EMPTY) break;
    }
    target.x = rx * 16;
    target.y = ry * 16;
}

void infestShip(Enemy& e, int32_t s, int32_t amount) {
    // No cap is applied here; checkShipLoss later cuts the sum to 1000 and treats that value as
    // the loss of the ship.
    Infest[s] += amount;
    restartEffect(FRESS);
    e.kind = 0;
}

void touchShip(Enemy& e, int32_t s) {
    const int32_t code = e.kind;
    if (code == ENEMY_CARRIER) {
        infestShip(e, s, 50);
        burstCarrier(e);
    } else if (isSpiker(code)) {
        infestShip(e, s, 100);
    } else if (code == ENEMY_SPLINTER || code == ENEMY_SHRAPNEL) {
        infestShip(e, s, 200);
    } else if (code == ENEMY_ORB) {
        infestShip(e, s, 500);
    } else if (isInvader(code)) {
        infestShip(e, s, 25);
    } else if (code == ENEMY_LIFEBUG) {
        e.kind = 0;
        restartEffect(GOINGUP);
        Lives[s] += 1;
        Infest[s] = 0;
        Energy[s] = 1000;
    }
}

// The score is already booked by probeEnemy, which also made the shooter the owner. A burst
// carrier passes that owner on, so its splinters chase the player who shot it.
void hitByShot(Enemy& e) {
    const int32_t code = e.kind;
    if (code == ENEMY_CARRIER) {
        burstCarrier(e);
    } else if (isSpiker(code)) {
        // A fresh draw before every comparison: 1 to 5 sparks.
        for (int k = 0; k < random(4) + 1; ++k) spawnEffect(e.x, e.y, EFFECT_SPARK);
        e.kind = 0;
    } else if (code == ENEMY_SPLINTER || code == ENEMY_SHRAPNEL || isInvader(code)) {
        e.kind = 0;
    } else if (code == ENEMY_ORB) {
        // Here param counts the hits an orb absorbs: from 2 it goes to 1, then 0, and the third
        // hit destroys it. Two shots in one frame cost only one, as this runs once per probe.
        if (e.param > 0) {
            e.param -= 1;
            restartEffect(KNACK);
        } else {
            spawnEffect(e.x, e.y, EFFECT_BLAST);
            e.kind = 0;
        }
    } else if (code == ENEMY_LIFEBUG) {
        e.kind = 0;
        restartEffect(GOINGDN);
    }
}

void landInvader(Enemy& e) {
    const int32_t cx = (e.x + 8) >> 4, cy = (e.y + 8) >> 4;
    if (insideMap(cx, cy)) {
        const uint8_t code = cellAt(cx, cy);
        // Codes outside this range do not stop the invader. Inside it the invader is used up, even
        // when the cell above lies outside the map and nothing can grow.
        if (code < TILE_GROWTH || code > TILE_SURFACE + 3) return;
        e.kind = 0;
        if (code >= TILE_GROUND) {
            placeVrillox(cx, cy);
        } else if (insideMap(cx, cy - 1)) {
            setCell(cx, cy - 1, static_cast<uint8_t>(random(3) + TILE_GROWTH));
        }
    } else if (cy > mapHeight - 20) {
        e.kind = 0;
    }
}

// Returns false when the enemy flies straight on this frame (no homing).
bool steer(Enemy& e) {
    if (e.steerTimer > 0) {
        e.steerTimer -= 1;
        return false;
    }
    const int32_t code = e.kind;
    if (code == ENEMY_CARRIER) {
        if (random(10) > 7) {
            e.steerTimer = random(20) + 10;
            e.vx += 6 - random(12);
            e.vy += 6 - random(12);
        }
    } else if (isSpiker(code) || code == ENEMY_SPLINTER || code == ENEMY_SHRAPNEL) {
        if (random(10) > 8) {
            e.steerTimer = random(8) + 5;
            e.vx += 4 - random(8);
            e.vy += 4 - random(8);
            if (code == ENEMY_SPIKER) e.kind = ENEMY_SPIKER_2;
            else if (code == ENEMY_SPIKER_2) e.kind = ENEMY_SPIKER_3;
            else if (code == ENEMY_SPIKER_3) e.kind = ENEMY_SPIKER;
        }
    } else if (code == ENEMY_ORB || code == ENEMY_INVADER) {
        if (random(10) > 7) {
            e.steerTimer = random(10) + 5;
            e.vx += 5 - random(10);
            e.vy += 5 - random(10);
        }
    } else if (code == ENEMY_LIFEBUG) {
        // A life bug is kicked each time its timer runs out, so it homes only on that one frame
        // between coasts. Starting with param at 200, the 201st kick frees it.
        e.steerTimer = random(30) + 20;
        e.vx += 16 - random(32);
        e.vy += 16 - random(32);
        if (e.param > 0)
            e.param -= 1;
        else
            e.kind = 0;
    }
    return true;
}

// One-sided bounds: each applies only right after a step in its direction.
void home(Enemy& e, int32_t tx, int32_t ty) {
    // A speed of 30 towards the target drops to 20 at once, while a speed of 30 away from it
    // shrinks by only 1 per call.
    if (e.x < tx) e.vx = std::min(e.vx + 1, 20);
    if (e.x > tx) e.vx = std::max(e.vx - 1, -20);
    // Falling invaders skip the limit of 20 because updateEnemies caps them by Round, at 16 in
    // round 1 and 24 in round 3.
    if (e.y < ty) e.vy = isInvader(e.kind) ? e.vy + 1 : std::min(e.vy + 1, 20);
    if (e.y > ty) e.vy = std::max(e.vy - 1, -20);
}

}  // namespace

void spawnEnemies(int32_t kind, int32_t n, int32_t p) {
    const PlayerShipRecord& ship = PlayerShip[p];
    if (ship.finished) return;
    if (Stage == 1 && kind == ENEMY_INVADER && invadersReleased >= invaderQuota) return;
    if (n == 0 || ShipDown[p] == 1) return;

    int32_t sx = 0, sy = 0;
    int vrillox = -1;
    if (Stage == 2) {
        // Out of sight of the ship's screen.
        do {
            sx = random(mapWidth) * 16;
            sy = random(mapHeight) * 16;
        } while (!(sx <= ship.x - 320 || sx >= ship.x + 320 || sy <= ship.y - 240 || sy >= ship.y + 240));
    } else {
        // Carriers leave from the Vrillox nearest a random point, other kinds from the one nearest
        // the ship. With none in reach only invaders go on, since they start in the top rows.
        if (kind != ENEMY_CARRIER && kind != ENEMY_INVADER) {
            vrillox = nearestVrillox(ship.x, ship.y);
        } else {
            const int32_t px = (random(mapWidth - 10) + 5) * 16;
            const int32_t py = (random(mapHeight - 10) + 5) * 16;
            vrillox = nearestVrillox(px, py);
        }
        if (vrillox < 0 && kind != ENEMY_INVADER) return;
    }

    if (kind == ENEMY_INVADER && n > invaderQuota - invadersReleased) n = invaderQuota - invadersReleased;

    for (Enemy& e : enemies) {
        if (n < 1) break;
        if (e.kind != 0) continue;
        if (kind == ENEMY_INVADER) {
            e.fineX = random(mapWidth - 1) * 256;
            e.fineY = random(32) * 256;
        } else if (Stage == 2) {
            e.fineX = sx * 16;
            e.fineY = sy * 16;
        } else {
            e.fineX = vrilloxTable[vrillox].x * 256;
            e.fineY = vrilloxTable[vrillox].y * 256;
        }
        e.x = e.fineX >> 4;
        e.y = e.fineY >> 4;
        e.vx = random(64) - 32;
        e.vy = random(64) - 32;
        e.kind = kind;
        // The meaning of param depends on the kind: hits left to absorb, index of the target,
        // kicks left, or the x to fall towards in pixels.
        if (kind == ENEMY_ORB) {
            e.param = random(2) + 2;
        } else if (kind == ENEMY_CARRIER) {
            e.param = random(7);
        } else if (kind == ENEMY_LIFEBUG) {
            e.param = 200;
        } else if (kind == ENEMY_INVADER) {
            e.param = (random(mapWidth - 10) + 5) * 16;
            // Counted per record filled, so a full table uses up none of the quota.
            invadersReleased += 1;
        }
        e.owner = p;
        n -= 1;
    }
}

void updateEnemies() {
    enemyTick = enemyTick < 5 ? enemyTick + 1 : 0;
    const bool inPlay = GameScreen == SCREEN_PLAY;
    // Pieces released during this pass already move in the same frame if they took a higher record
    // than the current one, otherwise in the next.
    for (int i = 0; i < kEnemyCount; ++i) {
        Enemy& e = enemies[i];
        if (e.kind == 0) continue;

        // Target.
        const PlayerShipRecord& ship = PlayerShip[e.owner & 1];
        int32_t tx = ship.x, ty = ship.y;
        if (e.kind == ENEMY_CARRIER && inPlay) {
            tx = targetOf(e).x;
            ty = targetOf(e).y;
        }

        if (isInvader(e.kind)) {
            tx = e.param;
            ty = mapHeight * 16;
            if (enemyTick == 4) e.kind = e.kind == ENEMY_INVADER_3 ? ENEMY_INVADER : e.kind + 1;
            const int32_t cap = Round * 4 + 12;
            // The cap comes before steer and home, so the speed used for the move can still exceed
            // it by this frame's kick or step.
            if (e.vy > cap) e.vy = cap;
            landInvader(e);
        }

        // A record freed above still homes, moves and is probed this frame.
        if (steer(e)) home(e, tx, ty);

        e.fineX += e.vx;
        e.fineY += e.vy;
        e.x = e.fineX >> 4;
        e.y = e.fineY >> 4;

        // The probe needs the position after the move. It returns one result, ship before carrier
        // before shot, so contact with a ship hides a shot that has nevertheless ended and scored.
        const int32_t r = probeEnemy(e.x, e.y, i);
        if (!inPlay) {
            // The title's wave ends where it reaches player one's position.
            if (r == PROBE_SHIP1) e.kind = 0;
            continue;
        }
        if (r == PROBE_SHIP1 || r == PROBE_SHIP2)
            touchShip(e, r == PROBE_SHIP1 ? 0 : 1);
        else if (r == PROBE_SHOT)
            hitByShot(e);
        else if (r == PROBE_CARRIER && e.kind == ENEMY_CARRIER) {
            // The probe has already freed the other carrier, so both are spent on at most one new
            // Vrillox.
            e.kind = 0;
            foundVrillox(e);
        }
    }
}

void resetEnemiesState() { enemyTick = 0; }

}  // namespace vx
