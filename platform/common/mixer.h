// The voices behind plat's sound buffers and the mixer that plays them. Both
// backends keep one table of these; the SDL backend mixes it in the audio
// callback, the headless backend only lets time pass over it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace plat {

constexpr int kMaxVoices = 64;
// The limits a static buffer accepts for its rate and its playback frequency.
constexpr uint32_t kMinSoundFrequency = 100;
constexpr uint32_t kMaxSoundFrequency = 200000;
// Volume in hundredths of a decibel: -10000 is silence, 0 is full.
constexpr int32_t kMinSoundVolume = -10000;

struct Voice {
    bool used = false;
    uint16_t channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;        // the buffer's own samples per second
    std::vector<uint8_t> data;
    uint32_t frames = 0;
    uint64_t position = 0;    // in frames, 32.32 fixed point
    uint32_t frequency = 0;   // 0: own rate
    int32_t volume = 0;
    float gain = 1;
    bool playing = false, looping = false, lost = false;
};

using VoiceTable = Voice[kMaxVoices];

// The table's operations, with the meaning plat's sound functions give them.
SoundBuffer createVoice(VoiceTable& voices, const WaveFormat& format, uint32_t bytes);
SoundBuffer duplicateVoice(VoiceTable& voices, SoundBuffer original);
Voice* findVoice(VoiceTable& voices, SoundBuffer buffer);
bool writeVoice(Voice& voice, const uint8_t* data, uint32_t size);
bool playVoice(Voice& voice, bool loop);
void stopVoice(Voice& voice);
bool setVoicePosition(Voice& voice, uint32_t bytePosition);
bool setVoiceFrequency(Voice& voice, uint32_t frequency);
bool setVoiceVolume(Voice& voice, int32_t volume);
uint32_t voiceStatus(const Voice& voice);
// Contents are gone after a loss: the owner must write them again.
void restoreVoice(Voice& voice);

// Adds every playing voice into frames stereo frames of 16-bit output at
// deviceRate, replacing what out held; the sum is clipped.
void mixVoices(VoiceTable& voices, int16_t* out, uint32_t frames, uint32_t deviceRate);
// Moves every playing voice on by frames device frames without producing sound.
void advanceVoices(VoiceTable& voices, uint64_t frames, uint32_t deviceRate);

}  // namespace plat
