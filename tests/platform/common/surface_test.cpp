/*
 * Checks what blit, fill, lock and restore answer on two small headless surfaces, and what they do
 * to the pixels. Each test starts from a blank 40x30 target and a 20x10 source of 9s with a single
 * 0, so the pixels left in the target show what was copied. Answer and pixels are checked apart,
 * since a draw can answer Ok and leave no mark. A loss strikes both surfaces at once, and each has
 * to be restored on its own.
 */
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/display/test_support.h"

namespace vx {
namespace {

using testing::countNonZero;
using testing::pixelOf;
using testing::setPixelOf;

class Surfaces : public ::testing::Test {
protected:
    void SetUp() override {
        plat::headless::reset();
        dst = plat::createSurface(40, 30);
        src = plat::createSurface(20, 10);
        ASSERT_NE(dst, nullptr);
        ASSERT_NE(src, nullptr);
        ASSERT_EQ(plat::fill(src, 9), plat::Result::Ok);
        // The 0 at x 1, y 0 tells a keyed copy from an opaque one.
        setPixelOf(src, 1, 0, 0);
    }
    void TearDown() override {
        plat::releaseSurface(dst);
        plat::releaseSurface(src);
        plat::headless::reset();
    }
    plat::Surface* dst = nullptr;
    plat::Surface* src = nullptr;
};

TEST_F(Surfaces, RectanglesNotWhollyInsideAreRefused) {
    struct Case {
        plat::Rect d, s;
    };
    // Rectangles run left, top, right, bottom, the last two exclusive. In turn: right 41 of 40,
    // left -1, bottom 31 of 30, source right 21 of 20, source top -2, a source 7 wide for a target
    // 6 wide, and right before left in both.
    for (const Case c : {Case{{35, 0, 41, 4}, {0, 0, 6, 4}}, Case{{-1, 0, 5, 4}, {0, 0, 6, 4}},
                         Case{{0, 27, 6, 31}, {0, 0, 6, 4}}, Case{{0, 0, 6, 4}, {15, 0, 21, 4}},
                         Case{{0, 0, 6, 4}, {0, -2, 6, 2}}, Case{{0, 0, 6, 4}, {0, 0, 7, 4}},
                         Case{{6, 0, 0, 4}, {6, 0, 0, 4}}}) {
        EXPECT_EQ(plat::blit(dst, c.d, src, c.s, true), plat::Result::Refused);
        EXPECT_EQ(plat::blit(dst, c.d, src, c.s, false), plat::Result::Refused);
        EXPECT_EQ(countNonZero(dst), 0);
    }
}

TEST_F(Surfaces, KeyedAndOpaqueCopies) {
    ASSERT_EQ(plat::fill(dst, 3), plat::Result::Ok);
    // Right 40 and bottom 30 just touch the target's edges and are still inside. Source (1, 0)
    // lands on (35, 26).
    EXPECT_EQ(plat::blit(dst, {34, 26, 40, 30}, src, {0, 0, 6, 4}, true), plat::Result::Ok);
    EXPECT_EQ(pixelOf(dst, 34, 26), 9);
    EXPECT_EQ(pixelOf(dst, 35, 26), 3) << "index 0 is transparent";
    EXPECT_EQ(pixelOf(dst, 39, 29), 9);
    EXPECT_EQ(pixelOf(dst, 33, 26), 3);
    EXPECT_EQ(plat::blit(dst, {0, 0, 6, 4}, src, {0, 0, 6, 4}, false), plat::Result::Ok);
    EXPECT_EQ(pixelOf(dst, 1, 0), 0) << "opaque copies index 0 too";
}

TEST_F(Surfaces, LossUntilRestoredThenEmpty) {
    plat::headless::loseSurfaces();
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    EXPECT_EQ(plat::blit(dst, {0, 0, 1, 1}, src, {0, 0, 1, 1}, false), plat::Result::SurfaceLost);
    EXPECT_EQ(plat::fill(dst, 1), plat::Result::SurfaceLost);
    EXPECT_EQ(plat::lock(src, &pixels, &pitch), plat::Result::SurfaceLost);
    EXPECT_EQ(plat::restore(src), plat::Result::Ok);
    EXPECT_EQ(plat::lock(src, &pixels, &pitch), plat::Result::Ok);
    plat::unlock(src);
    EXPECT_EQ(countNonZero(src), 0) << "a restored surface has lost its picture";
    EXPECT_EQ(plat::blit(dst, {0, 0, 1, 1}, src, {0, 0, 1, 1}, false), plat::Result::SurfaceLost)
        << "the target is still lost";
}

TEST_F(Surfaces, DiscardedDrawsAnswerAsDrawsButLeaveThePixels) {
    plat::discardDraws(dst, true);
    EXPECT_EQ(plat::blit(dst, {0, 0, 20, 10}, src, {0, 0, 20, 10}, false), plat::Result::Ok);
    // Right edge 50 is past 40: bounds are checked even while draws are discarded.
    EXPECT_EQ(plat::blit(dst, {30, 0, 50, 10}, src, {0, 0, 20, 10}, true), plat::Result::Refused);
    EXPECT_EQ(plat::fill(dst, 7), plat::Result::Ok);
    EXPECT_EQ(countNonZero(dst), 0);
    plat::headless::loseSurfaces();
    EXPECT_EQ(plat::blit(dst, {0, 0, 20, 10}, src, {0, 0, 20, 10}, false), plat::Result::SurfaceLost);
    ASSERT_EQ(plat::restore(dst), plat::Result::Ok);
    ASSERT_EQ(plat::restore(src), plat::Result::Ok);
    // Restoring blanked the source, and this refill leaves no 0 in it, so the last copy gives 20 *
    // 10 = 200 non-zero pixels, not 199.
    ASSERT_EQ(plat::fill(src, 9), plat::Result::Ok);
    // Drawn again once the discarding ends.
    plat::discardDraws(dst, false);
    EXPECT_EQ(plat::blit(dst, {0, 0, 20, 10}, src, {0, 0, 20, 10}, false), plat::Result::Ok);
    EXPECT_EQ(countNonZero(dst), 200);
}

TEST_F(Surfaces, LockGivesPointerAndPitch) {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(plat::lock(dst, &pixels, &pitch), plat::Result::Ok);
    EXPECT_EQ(pitch, 40);
    // One byte a pixel: 2 * 40 + 5 is byte 85, which is x 5 in row 2.
    pixels[2 * pitch + 5] = 77;
    plat::unlock(dst);
    EXPECT_EQ(pixelOf(dst, 5, 2), 77);
}

}  // namespace
}  // namespace vx
