// Random but plausible play for the soak: held keys for both players, fire,
// full stops, continues, pauses, Escape now and then, new games from the
// title and names typed on the game-over page. It draws from a generator of
// its own, so the game's own random draws stay exactly the game's.
#pragma once

#include <cstdint>

namespace vx {

// What the monkey did, for the soak's report.
struct MonkeyTally {
    uint32_t newGames, stages, roundsCleared, gameOvers, names, continues, pauses, escapes;
    uint32_t optionVisits, redefinitions;
};

void startMonkey(uint64_t seed);
// Looks at the screen and queues the messages that reach the game before
// frame `frame` (and the key releases of later frames).
void monkeyFrame(uint32_t frame);
const MonkeyTally& monkeyTally();

}  // namespace vx
