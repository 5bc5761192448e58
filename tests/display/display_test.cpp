/*
 * Checks the palette-based display on the headless backend: set-up, clearing, flips, recovery from
 * lost surfaces, release, and how the program ends when start-up fails. The Display tests begin
 * with a window and surfaces already made and the cleared back buffer as draw target, while the
 * StartUp tests begin with nothing and let runProgram go through the whole sequence. Surfaces,
 * message boxes, the frame count and injected faults are global state, so both fixtures reset the
 * backend and the game before and after each test. A fault must therefore be set inside the test
 * body, ahead of the call that is to meet it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/input_tables.h"
#include "core/screen.h"
#include "display/bitmap_loader.h"
#include "display/display.h"
#include "display/drawing.h"
#include "display/palette.h"
#include "platform/headless.h"
#include "shell/entry.h"
#include "frames/frame_loop.h"
#include "shell/reset.h"
#include "frames/window_proc.h"
#include "tests/display/test_support.h"

namespace vx {
namespace {

using testing::countNonZero;
using testing::pixelOf;

class Display : public testing::DisplayTest {};

TEST_F(Display, SetUpGivesThePaletteTheSheetAndTheDrawTarget) {
    plat::PaletteEntry expected[256], shown[256];
    gamePalette(expected);
    plat::getPalette(shown);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(shown[i].red, expected[i].red) << i;
        ASSERT_EQ(shown[i].green, expected[i].green) << i;
        ASSERT_EQ(shown[i].blue, expected[i].blue) << i;
    }
    // The sheet holds the resource's indices unchanged.
    plat::ResourceData resource{};
    ASSERT_TRUE(plat::findResource("SPRITES", "BITMAP", &resource));
    Bitmap bitmap;
    ASSERT_TRUE(readBitmap(resource.data, resource.size, bitmap));
    int differences = 0;
    // Differences are counted and checked once after the loops, so a wrong sheet gives one failure
    // and not one per pixel.
    for (int y = 0; y < kSheetHeight; ++y)
        for (int x = 0; x < kSheetWidth; ++x) differences += pixelOf(SpriteSheet, x, y) != bitmap.indices[y * 320 + x];
    freeBitmap(bitmap);
    EXPECT_EQ(differences, 0);
    // An empty sheet would also match an empty resource, so the comparison above needs this second
    // check.
    EXPECT_GT(countNonZero(SpriteSheet), 0);
    EXPECT_EQ(plat::surfaceWidth(primarySurface), 640);
    EXPECT_EQ(plat::surfaceHeight(backBuffer), 480);
}

TEST_F(Display, InitDirectDrawLeavesThePrimaryAsTarget) {
    // The fixture has already selected the back buffer, so the display is set up afresh to see the
    // target InitDisplay itself leaves.
    resetAllState();
    ASSERT_TRUE(InitDisplay(WindowProc));
    EXPECT_EQ(GetDrawTarget(), primarySurface);
}

// Kept outside the test because recordMessage is a plain function with no other place to store
// what it receives. It outlives a test, so it is cleared before use.
std::vector<uint32_t> receivedMessages;
void recordMessage(uint32_t message, uint64_t, int64_t) { receivedMessages.push_back(message); }

TEST_F(Display, TheWindowGetsTheProcedureItWasGiven) {
    resetAllState();
    plat::headless::reset();
    receivedMessages.clear();
    ASSERT_TRUE(InitDisplay(recordMessage));
    // The create message arrives during InitDisplay, before anything is dispatched.
    ASSERT_EQ(receivedMessages, std::vector<uint32_t>{plat::WM_CREATE});
    plat::dispatchMessage({plat::WM_KEYDOWN, plat::VK_F1, 0});
    EXPECT_EQ(receivedMessages, (std::vector<uint32_t>{plat::WM_CREATE, plat::WM_KEYDOWN}));
    EXPECT_EQ(FunctionKeyHeld[0], 0) << "the game's own procedure never saw the key";
}

TEST_F(Display, ClearFillsTheTargetWithIndexZero) {
    // The fixture has already cleared the buffer; without this fill a clear that did nothing would
    // pass.
    ASSERT_EQ(plat::fill(backBuffer, 31), plat::Result::Ok);
    EXPECT_TRUE(ClearDrawTarget());
    EXPECT_EQ(countNonZero(backBuffer), 0);
}

TEST_F(Display, LostFlipRestoresThePrimaryAndSkipsTheFrame) {
    testing::setPixelOf(backBuffer, 1, 1, 44);
    // This flip succeeds and puts the marked pixel on screen, which gives the lost flip below a
    // known earlier picture.
    ASSERT_TRUE(PresentFrame());
    plat::headless::loseSurfaces();
    const uint32_t frames = plat::headless::frameCount();
    EXPECT_TRUE(PresentFrame()) << "the restore succeeded";
    EXPECT_EQ(plat::headless::frameCount(), frames + 1);
    const uint8_t* shown = nullptr;
    plat::PaletteEntry palette[256];
    ASSERT_TRUE(plat::headless::presentedFrame(&shown, palette));
    // Rows are 640 bytes wide, so pixel (1, 1) lies at 1 * 640 + 1 = 641.
    EXPECT_EQ(shown[640 + 1], 44) << "the lost frame is not shown";
    EXPECT_TRUE(plat::headless::messageBoxes().empty()) << "no box for a lost flip";
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    // A lost flip restores the primary alone. The back buffer stays lost, and locking it still
    // reports that.
    EXPECT_EQ(plat::lock(primarySurface, &pixels, &pitch), plat::Result::Ok);
    EXPECT_EQ(plat::lock(backBuffer, &pixels, &pitch), plat::Result::SurfaceLost);
}

TEST_F(Display, LostBlitRestoresEverythingReloadsTheSheetAndSaysSo) {
    // The copy has to be taken before the loss, as the reload later replaces the sheet it is
    // compared with.
    std::vector<uint8_t> sheet(320 * 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) sheet[y * 320 + x] = pixelOf(SpriteSheet, x, y);
    plat::headless::loseSurfaces();
    // The call returns true although nothing is drawn: it spends itself on the restore, and the
    // same call further down does the drawing.
    EXPECT_TRUE(DrawSprite(10, 10, 4, 0));
    ASSERT_EQ(plat::headless::messageBoxes().size(), 1u);
    EXPECT_EQ(plat::headless::messageBoxes()[0].text, "Surface lost");
    EXPECT_EQ(plat::headless::messageBoxes()[0].caption, "Surface lost!");
    EXPECT_EQ(countNonZero(backBuffer), 0) << "the blit that saw the loss draws nothing";
    int differences = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) differences += pixelOf(SpriteSheet, x, y) != sheet[y * 320 + x];
    EXPECT_EQ(differences, 0) << "the sheet is loaded again";
    EXPECT_TRUE(DrawSprite(10, 10, 4, 0));
    EXPECT_EQ(plat::headless::messageBoxes().size(), 1u);
    EXPECT_GT(countNonZero(backBuffer), 0);
    // Nothing is lost at this point, yet a direct call still succeeds and adds a second box.
    EXPECT_EQ(RestoreSurfaces(), plat::Result::Ok);
    EXPECT_EQ(plat::headless::messageBoxes().size(), 2u) << "every restore shows the box";
}

TEST_F(Display, LostSheetWithoutItsResourceReportsTheFailedReload) {
    // Hidden only after the fixture has loaded the sheet, so the set-up succeeds and just the
    // reload fails.
    plat::headless::hideResource("SPRITES", "BITMAP");
    plat::headless::loseSurfaces();
    EXPECT_TRUE(DrawSprite(10, 10, 4, 0));
    const auto& boxes = plat::headless::messageBoxes();
    // The reload's error box comes before the loss box, and the failed reload does not make
    // DrawSprite return false.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Fehler");
    EXPECT_EQ(boxes[1].caption, "Surface lost!");
}

TEST_F(Display, ReleaseTwiceIsHarmless) {
    ReleaseDisplay();
    ReleaseDisplay();
    EXPECT_EQ(primarySurface, nullptr);
    EXPECT_EQ(backBuffer, nullptr);
    EXPECT_EQ(SpriteSheet, nullptr);
    // The draw target is a pointer of its own to one of the surfaces, so it must be cleared along
    // with them or it would dangle.
    EXPECT_EQ(GetDrawTarget(), nullptr);
}

// Start-up failures: the boxes of the display set-up, then exit code 1.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        plat::headless::reset();
        resetAllState();
    }
    // Reverse order of SetUp: the game lets go of its state while the backend is still as the test
    // left it.
    void TearDown() override {
        resetAllState();
        plat::headless::reset();
    }
};

TEST_F(StartUp, NoWindowEndsSilentlyWithCodeOne) {
    plat::headless::setWindowFails(true);
    EXPECT_EQ(runProgram(), 1);
    EXPECT_TRUE(plat::headless::messageBoxes().empty());
    EXPECT_EQ(plat::headless::frameCount(), 0u);
}

TEST_F(StartUp, NoDisplayShowsTheDirectXBox) {
    plat::headless::setDisplayFails(true);
    EXPECT_EQ(runProgram(), 1);
    ASSERT_EQ(plat::headless::messageBoxes().size(), 1u);
    EXPECT_EQ(plat::headless::messageBoxes()[0].text, "You need DirectX V6 or higher!\n(Get it e.g. from the Internet)");
    EXPECT_EQ(plat::headless::messageBoxes()[0].caption, "DirectX error");
    EXPECT_EQ(plat::headless::frameCount(), 0u);
}

TEST_F(StartUp, MissingSpriteSheetShowsFehlerWithTheErrorNumber) {
    plat::headless::hideResource("SPRITES", "BITMAP");
    EXPECT_EQ(runProgram(), 1);
    ASSERT_EQ(plat::headless::messageBoxes().size(), 1u);
    EXPECT_EQ(plat::headless::messageBoxes()[0].text, "Fehler");
    EXPECT_EQ(plat::headless::messageBoxes()[0].caption, "1814");
}

TEST_F(StartUp, BrokenSpriteSheetShowsFehler) {
    // The resource is found and starts with the right two letters, but the rest is zero, so the
    // failure comes from reading it and not from looking it up. Static storage keeps the bytes
    // valid until TearDown has reset the backend.
    static const uint8_t junk[60] = {'B', 'M'};
    plat::headless::overrideResource("SPRITES", "BITMAP", junk, sizeof junk);
    EXPECT_EQ(runProgram(), 1);
    ASSERT_EQ(plat::headless::messageBoxes().size(), 1u);
    EXPECT_EQ(plat::headless::messageBoxes()[0].text, "Fehler");
    EXPECT_EQ(plat::headless::messageBoxes()[0].caption, "13");
}

// The hook receives only the frame number, so the frame to close at is passed through this
// variable.
uint32_t closeAtFrame = 0;
void closeWindowAt(uint32_t frame) {
    if (frame == closeAtFrame) plat::headless::closeWindow();
}

TEST_F(StartUp, ClosingTheWindowEndsWithCodeZero) {
    closeAtFrame = 3;
    plat::headless::setBeforeFrameHook(closeWindowAt);
    EXPECT_EQ(runProgram(), 0);
    // The hook runs before the frame it is given: frames 0, 1 and 2 are shown, and closing ahead
    // of frame 3 leaves the count at 3.
    EXPECT_EQ(plat::headless::frameCount(), 3u) << "no frame after the window was destroyed";
    EXPECT_TRUE(programQuitting());
    EXPECT_EQ(GameScreen, SCREEN_TITLE);
}

TEST_F(StartUp, MessagesComeBeforeTheFrameTheyAreScriptedFor) {
    // F6 held from frame 2: frames 0 and 1 are shown, frame 2 quits.
    plat::headless::scriptMessage(2, {plat::WM_KEYDOWN, plat::VK_F6, 0});
    // Quitting by key ends with the same exit code as closing the window.
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(plat::headless::frameCount(), 2u);
}

}  // namespace
}  // namespace vx
