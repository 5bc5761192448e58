/*
 * Loads the effects from the program's wave resources and plays them through the platform's sound
 * buffers. InitSound opens the device and fills SoundEffects, PlayEffect and StopEffect look their
 * record up there, and ReleaseSound takes it all down again. Both calls first report to
 * writeEffectCall, whose answer decides whether the device is touched. A missing device or effect
 * makes them return false, so the game runs on in silence.
 */
#include "sound/sound_effects.h"

#include <cstdlib>

#include "core/frame_outputs.h"

namespace vx {

uint32_t EffectFrequency = 0;
int32_t EffectVolume = 0;

namespace test_seams {

bool SoundDevice = false;
SoundEffect* SoundEffects[kEffectIdCount] = {};

// Indexed by EffectId, so the order must follow the enum.
const char* const EffectNames[kEffectIdCount] = {
    "SHOOT1", "BLOCKGETR", "KNACK", "EXPL1", "FRESS", "BING", "EXPL2", "GOINGUP", "GOINGDN",
    "TANK", "MIENE", "SUCCESS", "LEVEL", "NEWLIFE",
};

}  // namespace test_seams

using namespace test_seams;

namespace {

// Both orders must name each id exactly once. An id missing from the release order would keep its
// buffers, and one created twice would lose its first record.
constexpr EffectId kCreateOrder[kEffectIdCount] = {
    SHOOT1, BLOCKGETR, KNACK, EXPL1, FRESS, EXPL2, GOINGUP, GOINGDN, TANK, MIENE, SUCCESS, LEVEL, BING, NEWLIFE,
};
constexpr EffectId kReleaseOrder[kEffectIdCount] = {
    SHOOT1, BLOCKGETR, EXPL1, KNACK, FRESS, BING, EXPL2, GOINGUP, GOINGDN, TANK, MIENE, SUCCESS, LEVEL, NEWLIFE,
};

// Written down with the settings of now, stops too: a frame run again compares
// its calls with those of its first run.
bool reachesDevice(EffectId effect, bool start, uint32_t flags) {
    return writeEffectCall({effect, start, flags, EffectFrequency, EffectVolume});
}

// Gives nullptr for an id out of range as well as for an effect that was not loaded.
SoundEffect* effectRecord(EffectId effect) {
    return effect >= 0 && effect < kEffectIdCount ? SoundEffects[effect] : nullptr;
}

bool isPlaying(plat::SoundBuffer buffer, uint32_t* status) {
    // A failed query counts as status 0, neither playing nor lost.
    if (!plat::soundStatus(buffer, status)) *status = 0;
    return (*status & plat::SOUND_PLAYING) != 0;
}

plat::SoundBuffer LoadSoundBuffer(const char* name) {
    WaveResource wave{};
    if (!GetWaveResource(name, &wave)) return plat::kNoSoundBuffer;
    const plat::SoundBuffer buffer = plat::createSoundBuffer(wave.format, wave.size);
    if (buffer == plat::kNoSoundBuffer) return plat::kNoSoundBuffer;
    if (!FillSoundBuffer(buffer, wave.samples, wave.size)) {
        // The buffer has no owner yet, so a failed fill must release it here.
        plat::releaseSoundBuffer(buffer);
        return plat::kNoSoundBuffer;
    }
    return buffer;
}

// Returns a buffer ready to start, or none. An idle current buffer is used as it is; otherwise the
// next one is taken, even if it has to be cut off.
plat::SoundBuffer GetFreeSoundBuffer(SoundEffect* effect) {
    plat::SoundBuffer b = effect->buffers[effect->current];
    if (b == plat::kNoSoundBuffer) return plat::kNoSoundBuffer;
    uint32_t status = 0;
    if (isPlaying(b, &status)) {
        // A lone buffer that is still playing is left to finish, and the new start is dropped.
        if (effect->bufferCount == 1) return plat::kNoSoundBuffer;
        // Wraps at the end: with three buffers, 2 is followed by 0.
        effect->current = effect->current + 1 < effect->bufferCount ? effect->current + 1 : 0;
        b = effect->buffers[effect->current];
        if (isPlaying(b, &status)) {
            plat::stopSoundBuffer(b);
            plat::setSoundPosition(b, 0);
        }
    }
    // status belongs to whichever buffer b now is. Restoring returns the memory but not its
    // contents, so the samples are written again.
    if (status & plat::SOUND_BUFFER_LOST) {
        if (!plat::restoreSoundBuffer(b) || !FillSoundBuffer(b, effect->waveData, effect->waveSize))
            return plat::kNoSoundBuffer;
    }
    return b;
}

}  // namespace

namespace test_seams {

bool GetWaveResource(const char* name, WaveResource* out) {
    plat::ResourceData resource{};
    if (!plat::findResource(name, "WAVE", &resource) || !resource.data) return false;
    return ParseWaveResource(resource.data, resource.size, out);
}

bool FillSoundBuffer(plat::SoundBuffer buffer, const uint8_t* bytes, uint32_t size) {
    if (buffer == plat::kNoSoundBuffer || !bytes || size == 0) return false;
    return plat::writeSoundBuffer(buffer, bytes, size);
}

void DestroySoundEffect(SoundEffect* effect) {
    if (!effect) return;
    for (int32_t i = 0; i < effect->bufferCount; ++i) {
        if (effect->buffers[i] != plat::kNoSoundBuffer) plat::releaseSoundBuffer(effect->buffers[i]);
        effect->buffers[i] = plat::kNoSoundBuffer;
    }
    // The buffer array lies in the same block and goes with it; waveData points into the resource
    // and is not freed. The caller must drop its own pointer.
    std::free(effect);
}

SoundEffect* CreateSoundEffect(const char* name, int32_t count) {
    WaveResource wave{};
    if (!GetWaveResource(name, &wave)) return nullptr;
    if (count < 1) count = 1;
    // One block holds the record followed by count handles, and effect + 1 is where the handles
    // begin.
    void* block = std::calloc(1, sizeof(SoundEffect) + sizeof(plat::SoundBuffer) * size_t(count));
    if (!block) return nullptr;
    auto* effect = static_cast<SoundEffect*>(block);
    effect->waveData = wave.samples;
    effect->waveSize = wave.size;
    effect->bufferCount = count;
    effect->buffers = reinterpret_cast<plat::SoundBuffer*>(effect + 1);
    // Zero is a real handle; a buffer not made yet must read as none.
    for (int32_t i = 0; i < count; ++i) effect->buffers[i] = plat::kNoSoundBuffer;

    effect->buffers[0] = LoadSoundBuffer(name);
    for (int32_t i = 1; i < count; ++i) {
        // Further buffers share the first one's samples where the platform can duplicate it, and
        // are loaded separately where it cannot.
        effect->buffers[i] = plat::duplicateSoundBuffer(effect->buffers[0]);
        if (effect->buffers[i] == plat::kNoSoundBuffer) effect->buffers[i] = LoadSoundBuffer(name);
        if (effect->buffers[i] == plat::kNoSoundBuffer) {
            // Works on a half-built record too, because the slots not reached yet read as none.
            DestroySoundEffect(effect);
            return nullptr;
        }
    }
    return effect;
}

}  // namespace test_seams

// Call once before each ReleaseSound: a second run could overwrite the records without freeing
// them.
void InitSound() {
    if (!plat::openSound()) return;
    SoundDevice = true;
    for (EffectId id : kCreateOrder) SoundEffects[id] = CreateSoundEffect(EffectNames[id], 1);
    if (!SoundEffects[BING]) plat::messageBox("Uaaaaa", "Tschaga!");
}

void ReleaseSound() {
    if (!SoundDevice) return;
    // Buffers go before the device that made them is closed.
    for (EffectId id : kReleaseOrder) {
        DestroySoundEffect(SoundEffects[id]);
        SoundEffects[id] = nullptr;
    }
    plat::closeSound();
    SoundDevice = false;
}

bool PlayEffect(EffectId effect, uint32_t flags) {
    // Reported before the lookup, so the written calls do not depend on which effects could be
    // loaded.
    if (!reachesDevice(effect, true, flags)) return false;
    SoundEffect* record = effectRecord(effect);
    if (!record) return false;
    // Looping is accepted only for an effect with a single buffer.
    if ((flags & DSBPLAY_LOOPING) && record->bufferCount != 1) return false;
    const plat::SoundBuffer b = GetFreeSoundBuffer(record);
    if (b == plat::kNoSoundBuffer) return false;
    // The settings are applied at each start, so a change reaches the next play and not a sound
    // already running.
    plat::setSoundFrequency(b, EffectFrequency);
    plat::setSoundVolume(b, EffectVolume);
    return plat::playSoundBuffer(b, (flags & DSBPLAY_LOOPING) != 0);
}

bool StopEffect(EffectId effect) {
    if (!reachesDevice(effect, false, 0)) return false;
    SoundEffect* record = effectRecord(effect);
    if (!record) return false;
    for (int32_t i = 0; i < record->bufferCount; ++i) {
        if (record->buffers[i] == plat::kNoSoundBuffer) continue;
        plat::stopSoundBuffer(record->buffers[i]);
        plat::setSoundPosition(record->buffers[i], 0);
    }
    return true;
}

// The stop is needed: with one buffer, PlayEffect would refuse while the effect still sounds.
void restartEffect(EffectId effect) {
    StopEffect(effect);
    PlayEffect(effect, 0);
}

void SetEffectFrequency(uint32_t frequency) { EffectFrequency = frequency; }
void SetEffectVolume(int32_t volume) { EffectVolume = volume; }

void resetSoundState() {
    ReleaseSound();
    EffectFrequency = 0;
    EffectVolume = 0;
}

}  // namespace vx
