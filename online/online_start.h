// What a guest takes as the start of an online game: the host's snapshot of
// its program before any frame has run, carrying the host's options, keys,
// hiscore tables, generator and pads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vx {

// Empty when the host's snapshot can start the game here; else what is wrong
// with it. The host's options, key bindings, hiscore tables, generator and
// pads may hold any value in their range; every other field must be as this
// machine has it, for both programs start the same way, and the map must be
// absent. The snapshot comes from the network: nothing in it is trusted.
std::string startStateProblem(const uint8_t* bytes, size_t size);

}  // namespace vx
