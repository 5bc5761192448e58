// The players' ships and the values that keep them alive.
#pragma once

#include <cstdint>

#include "core/game_status.h"

namespace vx {

struct PlayerShipRecord {
    int32_t x;      // pixel, = fineX >> 4
    int32_t y;
    int32_t fineX;  // 1/16 pixel
    int32_t fineY;
    int32_t vx;     // 1/16 pixel per frame
    int32_t vy;
    int32_t heading;  // degrees, multiple of 3; 0 right, 90 down
    int32_t dirX;
    int32_t dirY;
    int32_t stepX;  // pixels moved in the last update
    int32_t stepY;
    int32_t finished;  // stage 2: flew out past the right end
};
extern PlayerShipRecord PlayerShip[kMaxPlayers];

extern int32_t Energy[kMaxPlayers];
extern int32_t Infest[kMaxPlayers];
extern int32_t ShipDown[kMaxPlayers];
extern int32_t fireLatch[kMaxPlayers];
extern int32_t fireRepeat[kMaxPlayers];
extern int32_t stopLatch[kMaxPlayers];
extern int32_t thrustTick[kMaxPlayers];
extern int32_t energyTick[kMaxPlayers];
extern int32_t infestTick[kMaxPlayers];

int32_t headingCos(int32_t degrees);
int32_t headingSin(int32_t degrees);
int32_t signOf(int32_t v);

void updateShip(int32_t player);
void fireShot(int32_t player);
void checkShipLoss(int32_t player);

void resetShipState();

}  // namespace vx
