// Sparks and blasts: they drift and animate on every 4th frame and touch nothing.
#include "actors/effects.h"

#include "core/random.h"
#include "sound/sound_effects.h"

namespace vx {

Effect effects[kEffectCount];
int32_t effectTick;

void spawnEffect(int32_t x, int32_t y, int32_t kind) {
    if (kind != EFFECT_SPARK && kind != EFFECT_BLAST) return;
    for (Effect& e : effects) {
        // When the table is full the request is dropped without a sound, because the sound starts
        // only once a free record has been filled.
        if (e.kind != 0) continue;
        e.x = x;
        e.y = y;
        e.kind = kind;
        if (kind == EFFECT_SPARK) {
            e.frame = random(3);
            e.vx = random(6) - 3;
            e.vy = random(6) - 3;
            e.life = random(20) + 10;
            restartEffect(BING);
        } else {
            e.frame = 0;
            e.vx = e.vy = 0;
            e.life = 8;
            restartEffect(EXPL1);
        }
        return;
    }
}

void updateEffects() {
    // Three calls only count up and the fourth does the step, so life and speed are measured in
    // steps of four calls.
    if (effectTick < 3) {
        effectTick += 1;
        return;
    }
    for (Effect& e : effects) {
        if (e.kind <= 0) continue;
        if (e.kind == EFFECT_SPARK) {
            e.x += e.vx;
            e.y += e.vy;
            e.frame = e.frame < 3 ? e.frame + 1 : 0;
        } else if (e.kind == EFFECT_BLAST) {
            // From life 8 down to 1 the frame runs 0, 0, 1, 1, 2, 2, 3, 3; the ninth step sets 4
            // and frees the record.
            e.frame = (8 - e.life) >> 1;
        }
        if (e.life >= 1)
            e.life -= 1;
        else
            e.kind = 0;
    }
    effectTick = 0;
}

void freeAllEffects() {
    for (Effect& e : effects) e.kind = 0;
}

void resetEffectState() {
    for (Effect& e : effects) e = {};
    effectTick = 0;
}

}  // namespace vx
