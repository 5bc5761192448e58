// The game's values at the end of a headless run, as one JSON object.
#pragma once

#include <cstdint>
#include <vector>

namespace vx {

// The hash of one presented frame, written under "frameHashes".
struct FrameHash {
    uint32_t frame;
    uint64_t hash;
};

bool writeStateJson(const char* path, const std::vector<FrameHash>& frameHashes = {});

}  // namespace vx
