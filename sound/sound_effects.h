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
// While set, starting and stopping effects reaches no device: a frame that runs
// a second time made its sounds the first time. The settings still follow.
extern bool EffectsMuted;

// A start or a stop of an effect, with the settings a start plays with.
struct EffectCall {
    EffectId effect;
    bool start;
    uint32_t flags;
    uint32_t frequency;
    int32_t volume;
};
constexpr int32_t kEffectCallsKept = 48;
// The calls of one frame; those past the room are not kept.
struct EffectCallLog {
    int32_t count;
    EffectCall calls[kEffectCallsKept];
};
// While set, every start and stop is written here as well, muted or not, so
// that online play can tell what a frame run again with other input changed.
extern EffectCallLog* effectCallLog;

void InitSound();
void ReleaseSound();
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
