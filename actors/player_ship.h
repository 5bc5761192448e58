// The players' ships and the values that keep them alive.
#pragma once

#include <cstdint>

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
extern PlayerShipRecord PlayerShip[2];

extern int32_t Energy[2];
extern int32_t Infest[2];
extern int32_t ShipDown[2];
extern int32_t fireLatch[2];
extern int32_t fireRepeat[2];
extern int32_t stopLatch[2];
extern int32_t thrustTick[2];
extern int32_t energyTick[2];
extern int32_t infestTick[2];

int32_t headingCos(int32_t degrees);
int32_t headingSin(int32_t degrees);
int32_t signOf(int32_t v);

void updateShip(int32_t player);
void fireShot(int32_t player);
void checkShipLoss(int32_t player);

void resetShipState();

}  // namespace vx
