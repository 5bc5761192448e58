// The sound API's calls on one buffer, for a backend that mixes a voice table
// (mixer.h) to a real output: the SDL backend and the browser's. Each includes
// this header once, in its sound file, after its own
//   template <typename Op> bool withVoice(SoundBuffer buffer, Op op);
// which finds the buffer's voice and runs op on it while the output may not
// read the table, or answers false.
#pragma once

#include "platform/common/mixer.h"
#include "platform/platform.h"

namespace plat {

void releaseSoundBuffer(SoundBuffer buffer) {
    withVoice(buffer, [](Voice& v) {
        v = Voice{};
        return true;
    });
}

bool writeSoundBuffer(SoundBuffer buffer, const uint8_t* data, uint32_t size) {
    return withVoice(buffer, [&](Voice& v) { return writeVoice(v, data, size); });
}

bool playSoundBuffer(SoundBuffer buffer, bool loop) {
    return withVoice(buffer, [&](Voice& v) { return playVoice(v, loop); });
}

bool stopSoundBuffer(SoundBuffer buffer) {
    return withVoice(buffer, [](Voice& v) {
        stopVoice(v);
        return true;
    });
}

bool setSoundPosition(SoundBuffer buffer, uint32_t position) {
    return withVoice(buffer, [&](Voice& v) { return setVoicePosition(v, position); });
}

bool setSoundFrequency(SoundBuffer buffer, uint32_t frequency) {
    return withVoice(buffer, [&](Voice& v) { return setVoiceFrequency(v, frequency); });
}

bool setSoundVolume(SoundBuffer buffer, int32_t volume) {
    return withVoice(buffer, [&](Voice& v) { return setVoiceVolume(v, volume); });
}

bool soundStatus(SoundBuffer buffer, uint32_t* status) {
    return withVoice(buffer, [&](Voice& v) {
        *status = voiceStatus(v);
        return true;
    });
}

bool restoreSoundBuffer(SoundBuffer buffer) {
    return withVoice(buffer, [](Voice& v) {
        restoreVoice(v);
        return true;
    });
}

}  // namespace plat
