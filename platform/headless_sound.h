// What the headless sound device did, for tests: every call on a buffer in
// order, and the switches that make the device fail.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace plat::headless {

enum class SoundCall { Open, Close, Create, Duplicate, Release, Write, Play, Stop, Position, Frequency, Volume, Restore };

struct SoundEvent {
    SoundCall call;
    SoundBuffer buffer;  // the buffer made, for Create and Duplicate
    int64_t value;       // loop flag, position, frequency, volume or size
    bool ok;
};

const std::vector<SoundEvent>& soundEvents();
void clearSoundEvents();

// No device: openSound fails from now on.
void setSoundDeviceMissing(bool missing);
// The buffer stops and reports itself lost until it is restored; when not
// restorable, restoring it fails as well.
void loseSoundBuffer(SoundBuffer buffer, bool restorable = true);
// Where the buffer's playing has got to on the headless clock, in frames of
// the buffer; 0 for no buffer.
uint32_t soundBufferPosition(SoundBuffer buffer);

// Back to no device, no buffers, an empty log and the device present.
void resetHeadlessSound();

}  // namespace plat::headless
