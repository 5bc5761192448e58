// A new game: what the title's F1 and F2 start, and what tools and
// benchmarks start a game with.
#pragma once

#include <cstdint>

namespace vx {

// For 1 or 2 players: stage 0 of round 1, two spare lives, the bonus
// threshold, scores and shot counters, and both ships in play.
void startNewGame(int32_t players);

}  // namespace vx
