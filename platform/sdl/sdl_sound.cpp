// Sound buffers on one SDL audio device: each buffer is a voice of our own
// mixer, which runs in SDL's audio callback. Everything the callback reads is
// changed only while the device is locked.
#include <SDL.h>

#include <cstdio>

#include "platform/common/mixer.h"
#include "platform/platform.h"

namespace plat {
namespace {

SDL_AudioDeviceID device = 0;
uint32_t deviceRate = 0;
VoiceTable voices;

void mixCallback(void*, Uint8* stream, int bytes) {
    mixVoices(voices, reinterpret_cast<int16_t*>(stream), uint32_t(bytes) / (2 * sizeof(int16_t)), deviceRate);
}

// Holds the device lock for one call.
struct Locked {
    Locked() { SDL_LockAudioDevice(device); }
    ~Locked() { SDL_UnlockAudioDevice(device); }
};

template <typename Op>
bool withVoice(SoundBuffer buffer, Op op) {
    if (!device) return false;
    Locked lock;
    Voice* v = findVoice(voices, buffer);
    return v && op(*v);
}

// The game goes on silent; the player is told why once.
bool noDevice() {
    std::fprintf(stderr, "vrillox: no audio device (%s); playing without sound\n", SDL_GetError());
    return false;
}

}  // namespace

}  // namespace plat

#include "platform/common/voice_calls.h"

namespace plat {

bool openSound() {
    if (device) return true;
    // Desktop volume mixers list the stream under this name.
    SDL_SetHint(SDL_HINT_APP_NAME, "Vrillox");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Vrillox");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return noDevice();
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;  // about 10 ms: an effect sounds within the frame of its event
    want.callback = mixCallback;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device) {
        noDevice();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    deviceRate = uint32_t(have.freq);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void closeSound() {
    if (!device) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    for (Voice& v : voices) v = Voice{};
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SoundBuffer createSoundBuffer(const WaveFormat& format, uint32_t bytes) {
    if (!device) return kNoSoundBuffer;
    Locked lock;
    return createVoice(voices, format, bytes);
}

SoundBuffer duplicateSoundBuffer(SoundBuffer original) {
    if (!device) return kNoSoundBuffer;
    Locked lock;
    return duplicateVoice(voices, original);
}

}  // namespace plat
