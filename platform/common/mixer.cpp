/*
 * Keeps sounds in a fixed table of voices and either mixes the playing ones into 16-bit stereo or
 * just moves their positions on. A voice is created or duplicated into a free slot, found again by
 * its index, and then changed through the small setters. Mixing and advancing share the step
 * computation and the same rule for looping or ending, so a voice reaches the same position either
 * way. Nothing here locks, so a caller that mixes on another thread must serialise access to the
 * table.
 */
#include "platform/common/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {
namespace {

__extension__ typedef unsigned __int128 Wide;  // a position plus a long stride cannot overflow

// Keeps a voice below 2^28 frames, so its length in 32.32 fixed point fits easily in 64 bits.
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;
constexpr uint32_t kChunkFrames = 256;

// Accepts PCM only. blockAlign must agree with the other fields, as frame counts and seeks divide
// by it: 16-bit stereo needs 2 * 16 / 8 = 4.
bool validFormat(const WaveFormat& f) {
    return f.formatTag == 1 && (f.channels == 1 || f.channels == 2) && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
           f.blockAlign == f.channels * f.bitsPerSample / 8 && f.samplesPerSec >= kMinSoundFrequency &&
           f.samplesPerSec <= kMaxSoundFrequency;
}

// Source frames per device frame in 32.32 fixed point: 22050 Hz on a 44100 Hz device gives
// 0x80000000, half a frame. deviceRate must not be zero.
uint64_t stepOf(const Voice& v, uint32_t deviceRate) {
    const uint64_t rate = v.frequency ? v.frequency : v.rate;
    return (rate << 32) / deviceRate;
}

// Where a voice ends: a loop wraps, a single playing stops and rewinds.
void wrapOrEnd(Voice& v, Wide position) {
    const Wide length = Wide(v.frames) << 32;
    if (position < length) {
        v.position = uint64_t(position);
    } else if (v.looping) {
        // A remainder, not one subtraction, since a long stride may pass the end several times.
        v.position = uint64_t(position % length);
    } else {
        v.playing = false;
        v.position = 0;
    }
}

template <int Bits>
float sampleAt(const uint8_t* d, uint32_t index) {
    if constexpr (Bits == 8) {
        // 8-bit samples are unsigned around 128: 0 becomes -1 and 128 becomes 0.
        return float(int(d[index]) - 128) * (1.0f / 128.0f);
    } else {
        return float(int16_t(uint16_t(d[2 * index] | d[2 * index + 1] << 8))) * (1.0f / 32768.0f);
    }
}

// Mixes one voice into acc (interleaved stereo); returns when the chunk is
// full or the voice has ended.
template <int Bits, int Channels>
void mixVoice(Voice& v, float* acc, uint32_t frames, uint64_t step) {
    const uint8_t* d = v.data.data();
    const uint64_t length = uint64_t(v.frames) << 32;
    uint64_t pos = v.position;
    for (uint32_t i = 0; i < frames; ++i) {
        const uint32_t index = uint32_t(pos >> 32);
        // The second point for interpolation. At the last frame a loop blends into frame 0, while
        // a single playing holds its last sample.
        const uint32_t next = index + 1 < v.frames ? index + 1 : (v.looping ? 0 : index);
        // The low 32 bits of the position are the fraction between the two frames.
        const float frac = float(uint32_t(pos)) * (1.0f / 4294967296.0f);
        for (int c = 0; c < Channels; ++c) {
            const float s0 = sampleAt<Bits>(d, index * Channels + c);
            const float s1 = sampleAt<Bits>(d, next * Channels + c);
            const float s = (s0 + (s1 - s0) * frac) * v.gain;
            if constexpr (Channels == 1) {
                acc[2 * i] += s;
                acc[2 * i + 1] += s;
            } else {
                acc[2 * i + c] += s;
            }
        }
        pos += step;
        if (pos >= length) {
            if (!v.looping) {
                v.playing = false;
                v.position = 0;
                // The rest of the chunk keeps what the other voices added.
                return;
            }
            pos %= length;
        }
    }
    v.position = pos;
}

}  // namespace

SoundBuffer createVoice(VoiceTable& voices, const WaveFormat& format, uint32_t bytes) {
    if (!validFormat(format) || bytes < format.blockAlign || bytes > kMaxBufferBytes) return kNoSoundBuffer;
    for (int i = 0; i < kMaxVoices; ++i) {
        if (voices[i].used) continue;
        Voice& v = voices[i];
        v = Voice{};
        v.used = true;
        v.channels = format.channels;
        v.bits = format.bitsPerSample;
        v.blockAlign = format.blockAlign;
        v.rate = format.samplesPerSec;
        // Silence until written: the midpoint is 128 for 8-bit samples and 0 for 16-bit ones.
        v.data.assign(bytes, format.bitsPerSample == 8 ? 128 : 0);
        v.frames = bytes / format.blockAlign;
        return i;
    }
    return kNoSoundBuffer;
}

// The samples are copied too, so a later write to one voice does not reach the other.
SoundBuffer duplicateVoice(VoiceTable& voices, SoundBuffer original) {
    const Voice* source = findVoice(voices, original);
    if (!source) return kNoSoundBuffer;
    for (int i = 0; i < kMaxVoices; ++i) {
        if (voices[i].used) continue;
        // A copy starts stopped at the start with the original's settings.
        voices[i] = *source;
        voices[i].playing = voices[i].looping = false;
        voices[i].position = 0;
        return i;
    }
    return kNoSoundBuffer;
}

Voice* findVoice(VoiceTable& voices, SoundBuffer buffer) {
    if (buffer < 0 || buffer >= kMaxVoices || !voices[buffer].used) return nullptr;
    return &voices[buffer];
}

// Writes from the start of the buffer; a shorter write leaves the tail as it was.
bool writeVoice(Voice& v, const uint8_t* data, uint32_t size) {
    if (v.lost || !data || size > v.data.size()) return false;
    std::memcpy(v.data.data(), data, size);
    return true;
}

// Does not rewind: a stopped voice goes on from its position, and a playing one only takes the new
// loop setting.
bool playVoice(Voice& v, bool loop) {
    if (v.lost) return false;
    v.playing = true;
    v.looping = loop;
    return true;
}

void stopVoice(Voice& v) { v.playing = false; }

bool setVoicePosition(Voice& v, uint32_t bytePosition) {
    if (bytePosition >= v.data.size()) return false;
    // Rounds down to a whole frame, so that channels are not swapped or samples split: byte 10 at
    // blockAlign 4 gives frame 2.
    v.position = uint64_t(bytePosition / v.blockAlign) << 32;
    return true;
}

bool setVoiceFrequency(Voice& v, uint32_t frequency) {
    if (frequency != 0 && (frequency < kMinSoundFrequency || frequency > kMaxSoundFrequency)) return false;
    v.frequency = frequency;
    return true;
}

bool setVoiceVolume(Voice& v, int32_t volume) {
    if (volume < kMinSoundVolume || volume > 0) return false;
    v.volume = volume;
    // Hundredths of a decibel to an amplitude factor: -2000 is -20 dB, a gain of 0.1. The lowest
    // volume gives 0.00001, not zero.
    v.gain = std::pow(10.0f, float(volume) / 2000.0f);
    return true;
}

uint32_t voiceStatus(const Voice& v) {
    // A loss hides the playing flags, though they stay set in the voice.
    if (v.lost) return SOUND_BUFFER_LOST;
    return (v.playing ? uint32_t(SOUND_PLAYING) : 0u) | (v.playing && v.looping ? uint32_t(SOUND_LOOPING) : 0u);
}

void restoreVoice(Voice& v) {
    if (!v.lost) return;
    v.lost = false;
    // Position and playing state are kept, so a voice that was playing goes on, silent until its
    // data is written again.
    std::fill(v.data.begin(), v.data.end(), v.bits == 8 ? 128 : 0);
}

void mixVoices(VoiceTable& voices, int16_t* out, uint32_t frames, uint32_t deviceRate) {
    // Mixing in chunks lets a small fixed array on the stack serve a request of any length.
    float acc[2 * kChunkFrames];
    for (uint32_t done = 0; done < frames; done += kChunkFrames) {
        const uint32_t n = std::min(kChunkFrames, frames - done);
        std::fill(acc, acc + 2 * n, 0.0f);
        for (Voice& v : voices) {
            if (!v.used || !v.playing || v.lost) continue;
            const uint64_t step = stepOf(v, deviceRate);
            if (v.bits == 8) {
                v.channels == 1 ? mixVoice<8, 1>(v, acc, n, step) : mixVoice<8, 2>(v, acc, n, step);
            } else {
                v.channels == 1 ? mixVoice<16, 1>(v, acc, n, step) : mixVoice<16, 2>(v, acc, n, step);
            }
        }
        int16_t* o = out + 2 * done;
        // Clipped only after all voices are summed, so loud ones may cancel out first; 32767 is
        // the top because 32768 does not fit in 16 bits.
        for (uint32_t i = 0; i < 2 * n; ++i) o[i] = int16_t(std::lrint(std::clamp(acc[i] * 32768.0f, -32768.0f, 32767.0f)));
    }
}

void advanceVoices(VoiceTable& voices, uint64_t frames, uint32_t deviceRate) {
    for (Voice& v : voices) {
        if (!v.used || !v.playing || v.lost) continue;
        // One multiplication replaces stepping frame by frame; the product is taken in 128 bits.
        wrapOrEnd(v, Wide(v.position) + Wide(stepOf(v, deviceRate)) * frames);
    }
}

}  // namespace plat
