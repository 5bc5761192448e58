// The fourteen effects, started and stopped on behalf of the game.
#pragma once

#include <cstdint>

namespace vx {

struct SoundEffect;

enum EffectId : int32_t {
    SHOOT1, BLOCKGETR, KNACK, EXPL1, FRESS, BING, EXPL2, GOINGUP, GOINGDN,
    TANK, MIENE, SUCCESS, LEVEL, NEWLIFE,
    kEffectIdCount
};

constexpr uint32_t DSBPLAY_LOOPING = 1;

extern uint32_t EffectFrequency;  // 0: each buffer's own rate
extern int32_t EffectVolume;      // hundredths of a decibel, 0 = full

void InitSound();
void ReleaseSound();
bool PlayEffect(EffectId effect, uint32_t flags);
bool StopEffect(EffectId effect);
// Stops the effect and plays it once from the start.
void restartEffect(EffectId effect);
void SetEffectFrequency(uint32_t frequency);
void SetEffectVolume(int32_t volume);

void resetSoundState();

}  // namespace vx
