// The folder of recorded games: their names, and which of them are kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vx {

constexpr const char* kReplayDirectory = "replays";
constexpr const char* kReplaySuffix = ".vrxreplay";
// The newest recordings kept, besides every game that entered a hiscore table.
constexpr size_t kReplaysKept = 100;

// YYYYMMDD-HHMMSS-Np-SCORE[-hiscore][-COPY].vrxreplay, the date and time of
// the game's start; COPY from 2 tells games started in the same second apart.
std::string replayFileName(const plat::DateTime& start, int32_t players, int32_t score, bool hiscore, uint32_t copy);

struct ReplayName {
    std::string start;  // "YYYYMMDD-HHMMSS"
    bool hiscore;
    uint32_t copy;      // 1 without a copy number
};
// Whether the name is one replayFileName gives; only those are ever removed.
bool parseReplayFileName(const std::string& name, ReplayName& out);

// The recordings to remove from those names so that the newest kReplaysKept
// and every hiscore game stay, never `keep` itself; other names are ignored.
std::vector<std::string> replaysToRemove(const std::vector<std::string>& names, const std::string& keep);

// Writes a recording into kReplayDirectory under the first free name, then
// removes what replaysToRemove says. The name written, or "" with the reason
// in words.
std::string storeReplay(const std::vector<uint8_t>& bytes, const plat::DateTime& start, int32_t players,
                        int32_t score, bool hiscore, std::string& reason);

}  // namespace vx
