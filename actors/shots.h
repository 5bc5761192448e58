// The players' shots in flight and the hit test every enemy runs against shots and ships.
#pragma once

#include <cstdint>

namespace vx {

enum : int32_t { SHOT_PLAYER = 43 };
struct Shot {
    int32_t x;  // pixel
    int32_t y;
    int32_t vx;  // pixels per frame
    int32_t vy;
    int32_t age;
    int32_t kind;  // 0 free
    int32_t owner;
};
constexpr int kShotCount = 16;
extern Shot shots[kShotCount];
extern int32_t shotLifetime;  // frames a shot lives in this stage

enum : int32_t {
    PROBE_NONE = 0,
    PROBE_CARRIER = 33,
    PROBE_SHOT = 43,
    PROBE_SHIP1 = 44,
    PROBE_SHIP2 = 45,
    PROBE_SHIP = 46,
};

void updateShots();
int32_t probeEnemy(int32_t ex, int32_t ey, int32_t i);
void freeAllShots();
// At a stage start: 30 frames with one player, 25 with two.
void setShotLifetime();

void resetShotState();

}  // namespace vx
