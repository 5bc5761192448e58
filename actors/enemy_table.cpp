#include "actors/enemy_table.h"

#include <cstring>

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

bool isEnemyKind(int32_t kind) {
    return (kind >= ENEMY_CARRIER && kind <= ENEMY_INVADER_3) || kind == ENEMY_LIFEBUG;
}

void resetEnemyState() {
    std::memset(enemies, 0, sizeof enemies);
    std::memset(carrierTargets, 0, sizeof carrierTargets);
}

}  // namespace vx
