// The one table of everything that flies against the players.
#pragma once

#include <cstdint>

namespace vx {

enum : int32_t {
    ENEMY_CARRIER = 33,
    ENEMY_SPIKER = 34,  // also 36, 37
    ENEMY_SPLINTER = 35,
    ENEMY_SPIKER_2 = 36,
    ENEMY_SPIKER_3 = 37,
    ENEMY_ORB = 38,
    ENEMY_SHRAPNEL = 39,
    ENEMY_INVADER = 40,  // also 41, 42
    ENEMY_INVADER_2 = 41,
    ENEMY_INVADER_3 = 42,
    ENEMY_LIFEBUG = 47,
};

struct Enemy {
    int32_t x;  // pixel
    int32_t y;
    int32_t fineX;
    int32_t fineY;
    int32_t vx;
    int32_t vy;
    int32_t kind;  // 0 free
    int32_t steerTimer;
    int32_t param;
    int32_t owner;
};
constexpr int kEnemyCount = 128;
extern Enemy enemies[kEnemyCount];

struct CarrierTarget {
    int32_t x;  // pixel
    int32_t y;
    int32_t inUse;
};
extern CarrierTarget carrierTargets[8];

void freeAllEnemies();
// At a stage start: every record free, still, on a random cell of the map.
void scatterEnemies();
// At a stage start: each target on a random cell of the map, in use.
void placeCarrierTargets();
void freeEnemiesOf(int32_t player);
// Up to count pieces of the kind flying apart from one point, in the lowest
// free records; each draws its vx, then its vy.
void releasePieces(int32_t kind, int32_t count, int32_t x, int32_t y, int32_t fineX, int32_t fineY,
                   int32_t owner);
// True when the code is one of the kinds above.
bool isEnemyKind(int32_t kind);

void resetEnemyState();

}  // namespace vx
