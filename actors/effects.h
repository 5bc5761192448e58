// Sparks and blasts: short-lived decorations.
#pragma once

#include <cstdint>

namespace vx {

enum : int32_t { EFFECT_SPARK = 32, EFFECT_BLAST = 48 };

struct Effect {
    int32_t x;  // pixel
    int32_t y;
    int32_t vx;  // pixels per effect step
    int32_t vy;
    int32_t life;
    int32_t kind;  // 0 free
    int32_t frame;
};
constexpr int kEffectCount = 64;
extern Effect effects[kEffectCount];
extern int32_t effectTick;

void spawnEffect(int32_t x, int32_t y, int32_t kind);
void updateEffects();
void freeAllEffects();

void resetEffectState();

}  // namespace vx
