// What a frame does outside the game's state: the sounds it starts and stops,
// the program's end, the hiscore file. A frame that may still run again with
// other input, or one of a recording, must not end the program or write the
// player's file as it runs; so, unless frames run live, these are written down
// here, for the caller to carry out once the frame is confirmed, or to drop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx {

// "Hiscore.vrx": twenty records of a 64-byte name and a 16-bit score.
constexpr size_t kHiscoreFileSize = 20 * 66;

// A start or a stop of an effect (its EffectId, sound/sound_effects.h), with
// the settings a start plays with.
struct EffectCall {
    int32_t effect;
    bool start;
    uint32_t flags;
    uint32_t frequency;
    int32_t volume;
};

struct FrameOutputs {
    std::vector<EffectCall> sounds;  // every start and stop, in order
    bool quits;                      // it asked for the program's end, with this code (the first asked)
    int32_t exitCode;
    bool savesHiscores;              // it saved the tables, as these bytes (the last save)
    uint8_t hiscoreBytes[kHiscoreFileSize];
};

enum class OutputMode : uint8_t {
    Live,   // everything happens now and nothing is written down
    Held,   // sounds play now and are written down; the quit and the hiscore bytes are only written down
    Muted,  // as held, but no sound reaches the device: the frame made its sounds when it first ran
};

struct CurrentOutputs {
    OutputMode mode;
    FrameOutputs written;  // by the frame that runs now; empty while live
};
extern CurrentOutputs frameOutputs;

// Each writes its output down unless the mode is live.
// True when the call is to reach the sound device, that is unless muted.
bool writeEffectCall(const EffectCall& call);
// True when the quit is only written down.
bool holdQuit(int32_t exitCode);
// True when the bytes are only written down.
bool holdHiscoreBytes(const uint8_t* bytes);

// Empties a record but keeps the room its sounds took, so that frame after
// frame writes without allocating.
void clearFrameOutputs(FrameOutputs& outputs);

// Live, with nothing written down.
void resetFrameOutputs();

}  // namespace vx
