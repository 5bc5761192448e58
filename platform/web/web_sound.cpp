// Sound buffers are voices of our own mixer, mixed on the page's thread a
// little ahead of an AudioWorklet that plays what it is sent. Until the
// browser lets the audio start (a key or a click), the voices only move on
// with the time, as silent play.
#include <cstdio>
#include <vector>

#include "platform/common/mixer.h"
#include "platform/web/web_backend.h"

extern "C" {
// web_library.js: the output's rate, 0 when the browser has no audio worklets.
int vxAudioOpen();
void vxAudioClose();
// Frames sent but not yet played; -1 while the output does not play.
int vxAudioQueued();
void vxAudioPush(const int16_t* samples, int frames);
}

namespace plat {

namespace {

// Mixed ahead of what plays: more than two browser frames, so that a late
// frame leaves no gap.
constexpr int kLeadMs = 60;

struct Output {
    bool open = false;
    uint32_t rate = 0;
    uint32_t lastMs = 0;
    uint32_t carry = 0;  // thousandths of a frame not yet advanced
    VoiceTable voices;
    std::vector<int16_t> mix;
};
Output output;

template <typename Op>
bool withVoice(SoundBuffer buffer, Op op) {
    if (!output.open) return false;
    Voice* v = findVoice(output.voices, buffer);
    return v && op(*v);
}

}  // namespace

}  // namespace plat

#include "platform/common/voice_calls.h"

namespace plat {

bool openSound() {
    if (output.open) return true;
    const int rate = vxAudioOpen();
    if (rate <= 0) {
        std::fputs("vrillox: this browser offers no audio worklet; playing without sound\n", stderr);
        return false;
    }
    output.open = true;
    output.rate = uint32_t(rate);
    output.lastMs = timeMs();
    output.carry = 0;
    return true;
}

void closeSound() {
    if (!output.open) return;
    vxAudioClose();
    output.open = false;
    for (Voice& v : output.voices) v = Voice{};
}

SoundBuffer createSoundBuffer(const WaveFormat& format, uint32_t bytes) {
    return output.open ? createVoice(output.voices, format, bytes) : kNoSoundBuffer;
}

SoundBuffer duplicateSoundBuffer(SoundBuffer original) {
    return output.open ? duplicateVoice(output.voices, original) : kNoSoundBuffer;
}

namespace web {

void pumpSound() {
    if (!output.open) return;
    const uint32_t now = timeMs();
    const uint32_t passed = now - output.lastMs;
    output.lastMs = now;
    const int queued = vxAudioQueued();
    if (queued < 0) {
        // Not playing yet: the voices keep their time, silently.
        const uint64_t thousandths = uint64_t(passed) * output.rate + output.carry;
        output.carry = uint32_t(thousandths % 1000);
        advanceVoices(output.voices, thousandths / 1000, output.rate);
        return;
    }
    const int lead = int(output.rate) * kLeadMs / 1000;
    if (queued >= lead) return;
    const int frames = lead - queued;
    output.mix.resize(size_t(frames) * 2);
    mixVoices(output.voices, output.mix.data(), uint32_t(frames), output.rate);
    vxAudioPush(output.mix.data(), frames);
}

}  // namespace web

}  // namespace plat
