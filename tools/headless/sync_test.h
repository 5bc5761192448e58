// The sync test: every frame's state is saved before it runs, and every so
// often the frames since the last check run again from their first snapshot,
// with the same input, without sound; each must draw the same picture (its
// indices and the palette they are shown through) and leave the same state as
// it did the first time.
#pragma once

#include <cstdint>
#include <string>

namespace vx {

// The longest window: each of its frames keeps a snapshot and a picture.
constexpr uint32_t kSyncWindowMost = 120;

// Frames run again in windows of `window` frames.
void startSyncTest(uint32_t window);
// At the start of frame `frame`, before its messages: keeps the input the last
// frame had and the state now, and runs the window again once it is full, or
// whatever it holds when `last` (the run ends here). Returns the first
// difference found, naming the frame and the field, or empty.
std::string syncBeforeFrame(uint32_t frame, bool last);
// After frame `frame` was presented: keeps its picture.
void syncPresented(uint32_t frame);
// How many frames ran a second time.
uint64_t syncFramesRunAgain();

}  // namespace vx
