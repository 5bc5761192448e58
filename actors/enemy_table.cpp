/*
 * Holds the enemy records and the carriers' targets, and frees, scatters or launches them. A kind
 * of 0 marks a record as free, so freeing one leaves its other fields as they were. Positions are
 * kept twice, in pixels and in sixteenths of a pixel, and both forms are written together.
 */
#include "actors/enemy_table.h"

#include <cstring>

#include "core/random.h"
#include "world/tile_map.h"

namespace vx {

Enemy enemies[kEnemyCount];
CarrierTarget carrierTargets[8];

void freeAllEnemies() {
    for (Enemy& e : enemies) e.kind = 0;
}

void freeEnemiesOf(int32_t player) {
    for (Enemy& e : enemies) {
        if (e.owner == player) e.kind = 0;
    }
}

void releasePieces(int32_t kind, int32_t count, int32_t x, int32_t y, int32_t fineX, int32_t fineY,
                   int32_t owner) {
    for (Enemy& e : enemies) {
        if (count <= 0) break;
        // With too few free records the remaining pieces are left out, and the caller is not told.
        if (e.kind != 0) continue;
        e.fineX = fineX;
        e.fineY = fineY;
        e.x = x;
        e.y = y;
        e.vx = random(64) - 32;
        e.vy = random(64) - 32;
        e.kind = kind;
        e.owner = owner;
        --count;
    }
}

void scatterEnemies() {
    for (Enemy& e : enemies) {
        const int32_t cx = random(mapWidth - 10) + 5;
        const int32_t cy = random(mapHeight - 10) + 5;
        e.fineX = cx * 256;
        e.fineY = cy * 256;
        e.x = e.fineX >> 4;
        e.y = e.fineY >> 4;
        e.vx = 0;
        e.vy = 0;
        e.kind = 0;
    }
}

void placeCarrierTargets() {
    for (CarrierTarget& t : carrierTargets) {
        t.x = 16 * (random(mapWidth - 10) + 5);
        t.y = 16 * (random(mapHeight - 10) + 5);
        t.inUse = 1;
    }
}

bool isEnemyKind(int32_t kind) {
    // Kinds 33 to 42 are contiguous, while 47 stands apart.
    return (kind >= ENEMY_CARRIER && kind <= ENEMY_INVADER_3) || kind == ENEMY_LIFEBUG;
}

void resetEnemyState() {
    std::memset(enemies, 0, sizeof enemies);
    std::memset(carrierTargets, 0, sizeof carrierTargets);
}

}  // namespace vx
