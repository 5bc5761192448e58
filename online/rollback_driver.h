// The rollback driver of a session: runs the newest frame at once with the
// other's input predicted, runs frames again when that input comes otherwise,
// confirms the frames both inputs are held for, holds a frame when the
// prediction would reach too far, slows the machine that runs ahead, and
// ends the game where both machines agree.
#pragma once

#include <cstdint>

#include "net/packets.h"
#include "platform/platform.h"

namespace vx {

// The start is taken: frame 0 is next.
void beginPlaying();
// The other's input for frames, and what it holds of ours.
void takeInput(const InputPacket& input);
// A local message for the next own frame.
void takeOwnMessage(const plat::Message& message);
// A turn of the main loop while playing or ending.
void playingTurn();
// The host's game goes back to where its last confirmed frame left it, and its
// tables are saved if names were entered there and not saved yet; once a
// session, so that a lost connection keeps them however the program ends.
void keepConfirmedGame();

}  // namespace vx
