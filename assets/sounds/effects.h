// The effects the sound program synthesizes, by resource name.
#pragma once

#include "assets/sounds/wave_file.h"

namespace snd {

struct Effect {
    const char* name;
    Signal (*make)();
    float peakDb;  // at most -1 dBFS
};
constexpr int kEffectCount = 14;
extern const Effect kEffects[kEffectCount];

}  // namespace snd
