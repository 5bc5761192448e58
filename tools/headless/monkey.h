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

// `machine` -1 plays both players; 0 or 1 plays as one machine of an online
// game does: player one's keys (which drive that machine's player), the
// function keys, and the continue key of its own player.
void startMonkey(uint64_t seed, int machine = -1);
// Looks at the screen and queues the messages that reach the game before
// frame `frame` (and the key releases of later frames).
void monkeyFrame(uint32_t frame);
const MonkeyTally& monkeyTally();

}  // namespace vx
