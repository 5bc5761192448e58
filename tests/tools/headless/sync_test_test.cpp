// The sync test itself: quiet on a game that runs alike twice, and naming the
// frame and the field when a value changes that no frame's input explains.
#include "tools/headless/sync_test.h"

#include <gtest/gtest.h>

#include <string>

#include "core/game_status.h"
#include "platform/headless.h"
#include "screens/title_page.h"
#include "shell/entry.h"
#include "shell/reset.h"

namespace vx {
namespace {

struct Tampering {
    uint32_t frame = UINT32_MAX;  // changed just after this frame's snapshot
    void (*change)() = nullptr;
};
Tampering tampering;
uint32_t lastFrame = 0;
std::string problem;
uint32_t problemAt = 0;

void beforeFrame(uint32_t frame) {
    const bool last = frame == lastFrame;
    if (problem.empty()) {
        problem = syncBeforeFrame(frame, last);
        problemAt = frame;
    }
    if (frame == tampering.frame) tampering.change();
    if (last || !problem.empty()) plat::postQuitMessage(0);
}

void presented(uint32_t frame) { syncPresented(frame); }

// The title, from its first frame: a short key press on frame 3 (F5 opens the
// about page, Escape comes back).
void play(uint32_t frames, uint32_t window) {
    resetAllState();
    plat::headless::reset();
    tampering = {};
    lastFrame = frames;
    problem.clear();
    startSyncTest(window);
    plat::headless::setBeforeFrameHook(beforeFrame);
    plat::headless::setPresentHook(presented);
    plat::headless::scriptMessage(3, {plat::WM_KEYDOWN, plat::VK_F5, 0});
    plat::headless::scriptMessage(5, {plat::WM_KEYUP, plat::VK_F5, 0});
    plat::headless::scriptMessage(9, {plat::WM_KEYDOWN, plat::VK_ESCAPE, 0});
    plat::headless::scriptMessage(10, {plat::WM_KEYUP, plat::VK_ESCAPE, 0});
}

void finish() {
    EXPECT_EQ(runProgram(), 0);
    resetAllState();
    plat::headless::reset();
}

TEST(SyncTest, FramesThatRunAlikeTwiceAllRunAgainIncludingTheLastWindow) {
    play(21, 8);
    finish();
    EXPECT_EQ(problem, "");
    // Windows 0..7 and 8..15, then 16..20 at the end.
    EXPECT_EQ(syncFramesRunAgain(), 21u);
}

TEST(SyncTest, AChangeNoInputExplainsIsNamedWithItsFrame) {
    play(40, 8);
    // Round is not drawn on the title: only the state shows it.
    tampering = {12, [] { Round += 5; }};
    finish();
    EXPECT_EQ(problem, "frame 12 run again from its snapshot: Round differs");
    EXPECT_EQ(problemAt, 16u);  // found where the window 8..15 ran again
}

TEST(SyncTest, AChangeThatShowsIsNamedAsThePicture) {
    play(40, 8);
    // The title shows the fighters' table from cycle 400 on.
    tampering = {20, [] { titleCycle = 500; }};
    finish();
    EXPECT_EQ(problem, "frame 20 run again from its snapshot: its picture differs");
}

}  // namespace
}  // namespace vx
