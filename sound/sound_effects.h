// The fourteen effects, started and stopped on behalf of the game.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "sound/wave_parser.h"

namespace vx {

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
// Unless frames run live, every start and stop is written down in
// frameOutputs (core/frame_outputs.h) as well; muted, none reaches the device.
bool PlayEffect(EffectId effect, uint32_t flags);
bool StopEffect(EffectId effect);
// Stops the effect and plays it once from the start.
void restartEffect(EffectId effect);
void SetEffectFrequency(uint32_t frequency);
void SetEffectVolume(int32_t volume);

// Releases whatever InitSound made and forgets the frequency and the volume.
void resetSoundState();

// For tests and benchmarks only: the pieces the calls above are made of.
namespace test_seams {

// One effect: its samples (inside the resource, not copied) and the buffers
// that can play it at once. One allocation, zero-filled, with buffers after it.
struct SoundEffect {
    const uint8_t* waveData;
    uint32_t waveSize;
    int32_t bufferCount;
    int32_t current;  // the buffer to try next
    plat::SoundBuffer* buffers;
};

extern bool SoundDevice;                          // the device is open
extern SoundEffect* SoundEffects[kEffectIdCount]; // nullptr: missing
extern const char* const EffectNames[kEffectIdCount];

// Looks the name up among the program's "WAVE" resources and parses it.
bool GetWaveResource(const char* name, WaveResource* out);
SoundEffect* CreateSoundEffect(const char* name, int32_t count);
void DestroySoundEffect(SoundEffect* effect);
bool FillSoundBuffer(plat::SoundBuffer buffer, const uint8_t* bytes, uint32_t size);

}  // namespace test_seams

}  // namespace vx
