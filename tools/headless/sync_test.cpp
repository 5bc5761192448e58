/*
 * Checks that frames are repeatable by running them twice and comparing state and picture. For
 * each frame syncBeforeFrame stores the snapshot and syncPresented the picture; the frame's input
 * is picked up at the next call of syncBeforeFrame. Once a window is full, runAgain replays it
 * from its first snapshot. startSyncTest must come first, as it sizes the ring of slots they
 * share, and frame numbers must rise by one from 0.
 */
#include "tools/headless/sync_test.h"

#include <cstring>
#include <vector>

#include "platform/headless.h"
#include "frames/frame_input.h"
#include "frames/frame_loop.h"
#include "frames/game_state.h"

namespace vx {

namespace {

constexpr size_t kPixels = size_t{640} * 480;
// The indices, then the palette's 256 entries.
constexpr size_t kPicture = kPixels + 256 * sizeof(plat::PaletteEntry);

// What the first run of one frame started from, was given and showed.
struct FirstRun {
    std::vector<uint8_t> state;
    FrameInput input;
    std::vector<uint8_t> picture = std::vector<uint8_t>(kPicture);
    bool presented = false;
};

struct SyncTest {
    uint32_t window = 0;
    // The extra slot holds the state after the window's last frame. With window 3, the check at
    // frame 3 runs frames 0 to 2 and needs snapshots 0 to 3, all in different slots.
    std::vector<FirstRun> frames;  // frame f in slot f % (window + 1)
    uint32_t checkedTo = 0;       // the frames before it ran again already
    std::vector<uint8_t> state;   // after a frame run again
    std::vector<uint8_t> picture = std::vector<uint8_t>(kPicture);  // what it drew
    bool drawn = false;
    uint64_t runAgain = 0;
};
SyncTest sync;

FirstRun& slot(uint32_t frame) { return sync.frames[frame % sync.frames.size()]; }

void keepDrawn(plat::Surface* drawn) {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    if (plat::lock(drawn, &pixels, &pitch) != plat::Result::Ok) return;
    // Copied row by row because the surface's pitch may differ from 640. If the lock fails, drawn
    // stays false and a presented frame counts as different.
    for (size_t y = 0; y < 480; ++y) std::memcpy(sync.picture.data() + y * 640, pixels + y * size_t(pitch), 640);
    plat::unlock(drawn);
    plat::getPalette(reinterpret_cast<plat::PaletteEntry*>(sync.picture.data() + kPixels));
    sync.drawn = true;
}

std::string atFrame(uint32_t frame, const std::string& what) {
    return "frame " + std::to_string(frame) + " run again from its snapshot: " + what;
}

// From the snapshot of `from`, runs the frames up to `to` again.
std::string runAgain(uint32_t from, uint32_t to) {
    const FirstRun& start = slot(from);
    if (!restoreGameState(start.state.data(), start.state.size())) return atFrame(from, "the snapshot was refused");
    for (uint32_t f = from; f < to; ++f) {
        const FirstRun& first = slot(f);
        sync.drawn = false;
        if (!simulateFrame(first.input, keepDrawn)) return atFrame(f, "it ended the program");
        ++sync.runAgain;
        // A frame that was not presented the first time has no picture to compare, so only its
        // state is checked.
        if (first.presented && (!sync.drawn || sync.picture != first.picture))
            return atFrame(f, "its picture differs");
        saveGameState(sync.state);
        const std::vector<uint8_t>& expected = slot(f + 1).state;
        const std::string field =
            firstStateDifference(sync.state.data(), sync.state.size(), expected.data(), expected.size());
        if (!field.empty()) return atFrame(f, field + " differs");
    }
    // Without a difference the game now stands in the state saved for frame to, so play goes on
    // from here with no further restore.
    return {};
}

}  // namespace

void startSyncTest(uint32_t window) {
    sync = SyncTest{};
    sync.window = window;
    sync.frames.resize(size_t(window) + 1);
}

std::string syncBeforeFrame(uint32_t frame, bool last) {
    if (frame > 0) slot(frame - 1).input = LastFrameInput;
    FirstRun& current = slot(frame);
    saveGameState(current.state);
    // The slot may still hold an older frame's picture, which must not be compared with this
    // frame.
    current.presented = false;
    // With window 3 the checks fall at frames 3, 6 and 9; a run ending at 8 checks 6 and 7 then.
    if (frame - sync.checkedTo < sync.window && !(last && frame > sync.checkedTo)) return {};
    const uint32_t from = sync.checkedTo;
    sync.checkedTo = frame;
    return runAgain(from, frame);
}

void syncPresented(uint32_t frame) {
    FirstRun& first = slot(frame);
    const uint8_t* pixels = nullptr;
    if (!plat::headless::presentedFrame(&pixels, reinterpret_cast<plat::PaletteEntry*>(first.picture.data() + kPixels)))
        return;
    std::memcpy(first.picture.data(), pixels, kPixels);
    first.presented = true;
}

uint64_t syncFramesRunAgain() { return sync.runAgain; }

}  // namespace vx
