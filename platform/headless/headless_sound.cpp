// A sound device without a speaker: the same voices as the SDL backend, moved
// on by the headless clock, with every call written to a log.
#include "platform/common/mixer.h"
#include "platform/headless_sound.h"

namespace plat {
namespace {

// A multiple of 1000, so each millisecond is exactly 48 frames and catchUp loses no remainder.
constexpr uint32_t kDeviceRate = 48000;

bool deviceOpen = false;
bool deviceMissing = false;
// The clock time up to which the voices have already been advanced.
uint32_t lastTime = 0;
VoiceTable voices;
// Indexed by buffer handle. It lives outside Voice, so resetting a voice does not clear it;
// creating or duplicating into a handle does.
bool unrestorable[kMaxVoices];
std::vector<headless::SoundEvent> events;

// Plays the voices up to the clock's present, so that a single playing ends
// when its length has passed.
void catchUp() {
    const uint32_t now = timeMs();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms,
    // or 1536 frames. Widening before the multiplication keeps long jumps from overflowing 32
    // bits.
    advanceVoices(voices, uint64_t(now - lastTime) * (kDeviceRate / 1000), kDeviceRate);
    lastTime = now;
}

// Hands ok back so that a caller can log and return in one statement.
bool logged(headless::SoundCall call, SoundBuffer buffer, int64_t value, bool ok) {
    events.push_back({call, buffer, value, ok});
    return ok;
}

// The common path of the calls that act on an existing buffer. Time is caught up before op runs,
// so the span already elapsed is played with the old settings and the change counts from now. A
// closed device or an unknown handle is logged as a failure and op is not called.
template <typename Op>
bool withVoice(headless::SoundCall call, SoundBuffer buffer, int64_t value, Op op) {
    if (!deviceOpen) return logged(call, buffer, value, false);
    catchUp();
    Voice* v = findVoice(voices, buffer);
    return logged(call, buffer, value, v && op(*v));
}

}  // namespace

bool openSound() {
    // Opening twice succeeds but leaves lastTime alone, as moving it would skip time the voices
    // have yet to play.
    if (deviceOpen) return logged(headless::SoundCall::Open, kNoSoundBuffer, 0, true);
    deviceOpen = !deviceMissing;
    // Starts counting from now, so the time spent closed is not played.
    lastTime = timeMs();
    return logged(headless::SoundCall::Open, kNoSoundBuffer, 0, deviceOpen);
}

void closeSound() {
    // Logged before the flag drops, so ok tells whether there was an open device to close.
    logged(headless::SoundCall::Close, kNoSoundBuffer, 0, deviceOpen);
    deviceOpen = false;
    for (Voice& v : voices) v = Voice{};
}

SoundBuffer createSoundBuffer(const WaveFormat& format, uint32_t bytes) {
    const SoundBuffer b = deviceOpen ? createVoice(voices, format, bytes) : kNoSoundBuffer;
    if (b != kNoSoundBuffer) unrestorable[b] = false;
    logged(headless::SoundCall::Create, b, bytes, b != kNoSoundBuffer);
    return b;
}

SoundBuffer duplicateSoundBuffer(SoundBuffer original) {
    const SoundBuffer b = deviceOpen ? duplicateVoice(voices, original) : kNoSoundBuffer;
    if (b != kNoSoundBuffer) unrestorable[b] = false;
    // The new handle goes in buffer and the original in value, so the log shows both.
    logged(headless::SoundCall::Duplicate, b, original, b != kNoSoundBuffer);
    return b;
}

void releaseSoundBuffer(SoundBuffer buffer) {
    withVoice(headless::SoundCall::Release, buffer, 0, [](Voice& v) {
        v = Voice{};
        return true;
    });
}

bool writeSoundBuffer(SoundBuffer buffer, const uint8_t* data, uint32_t size) {
    return withVoice(headless::SoundCall::Write, buffer, size, [&](Voice& v) { return writeVoice(v, data, size); });
}

bool playSoundBuffer(SoundBuffer buffer, bool loop) {
    return withVoice(headless::SoundCall::Play, buffer, loop, [&](Voice& v) { return playVoice(v, loop); });
}

bool stopSoundBuffer(SoundBuffer buffer) {
    return withVoice(headless::SoundCall::Stop, buffer, 0, [](Voice& v) {
        stopVoice(v);
        return true;
    });
}

bool setSoundPosition(SoundBuffer buffer, uint32_t position) {
    return withVoice(headless::SoundCall::Position, buffer, position,
                     [&](Voice& v) { return setVoicePosition(v, position); });
}

bool setSoundFrequency(SoundBuffer buffer, uint32_t frequency) {
    return withVoice(headless::SoundCall::Frequency, buffer, frequency,
                     [&](Voice& v) { return setVoiceFrequency(v, frequency); });
}

bool setSoundVolume(SoundBuffer buffer, int32_t volume) {
    return withVoice(headless::SoundCall::Volume, buffer, volume, [&](Voice& v) { return setVoiceVolume(v, volume); });
}

// Status reads are queries, not calls that change anything: they stay out of the log.
bool soundStatus(SoundBuffer buffer, uint32_t* status) {
    if (!deviceOpen) return false;
    catchUp();
    const Voice* v = findVoice(voices, buffer);
    if (!v) return false;
    *status = voiceStatus(*v);
    return true;
}

bool restoreSoundBuffer(SoundBuffer buffer) {
    return withVoice(headless::SoundCall::Restore, buffer, 0, [&](Voice& v) {
        // Refusing before restoreVoice leaves the voice lost. The index is good here because
        // findVoice has already accepted the handle.
        if (unrestorable[buffer]) return false;
        restoreVoice(v);
        return true;
    });
}

namespace headless {

// This is the live log, not a snapshot: later sound calls add to it and may move its elements.
const std::vector<SoundEvent>& soundEvents() { return events; }
void clearSoundEvents() { events.clear(); }
// Read only by openSound, so a device already open stays open.
void setSoundDeviceMissing(bool missing) { deviceMissing = missing; }

void loseSoundBuffer(SoundBuffer buffer, bool restorable) {
    if (Voice* v = findVoice(voices, buffer)) {
        v->lost = true;
        v->playing = false;
        // Set on every loss, so a later restorable loss lifts an earlier refusal.
        unrestorable[buffer] = !restorable;
    }
}

uint32_t soundBufferPosition(SoundBuffer buffer) {
    if (!deviceOpen) return 0;
    catchUp();
    const Voice* v = findVoice(voices, buffer);
    // The position is fixed point with the whole frame in the upper 32 bits: 0x0000000A80000000 is
    // frame 10.5 and gives 10.
    return v ? uint32_t(v->position >> 32) : 0;
}

void resetHeadlessSound() {
    deviceOpen = false;
    deviceMissing = false;
    // Zero is enough, since voices are advanced only while the device is open and openSound sets
    // this first.
    lastTime = 0;
    for (Voice& v : voices) v = Voice{};
    for (bool& u : unrestorable) u = false;
    events.clear();
}

}  // namespace headless
}  // namespace plat
