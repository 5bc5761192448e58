/*
 * Checks the headless platform's surfaces, clock, scripted messages and embedded resources, and
 * the two routines that turn 8-bit indexed frames into 32-bit pixels. The headless state is shared
 * by the whole process, so each test that uses it begins with plat::headless::reset, directly or
 * through the Surfaces fixture. The conversion tests work on plain buffers instead, comparing
 * pixel by pixel against SDL's own conversion or against values worked out in the test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/palette.h"
#include "platform/common/frame_convert.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/foundation_test_support.h"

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
        // The source is index 9 except for this one pixel of index 0 at (1, 0), which is what
        // tells a keyed copy from an opaque one.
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
    // Right and bottom are exclusive, so 35..41 runs one column past the 40-wide target. The next
    // two cases leave it on the left and at the bottom, then the source is left on the right (21
    // of 20) and at the top. The last two have unequal widths, 6 against 7, and a right edge left
    // of the left edge. Nothing is clipped or stretched to fit.
    for (const Case c : {Case{{35, 0, 41, 4}, {0, 0, 6, 4}}, Case{{-1, 0, 5, 4}, {0, 0, 6, 4}},
                         Case{{0, 27, 6, 31}, {0, 0, 6, 4}}, Case{{0, 0, 6, 4}, {15, 0, 21, 4}},
                         Case{{0, 0, 6, 4}, {0, -2, 6, 2}}, Case{{0, 0, 6, 4}, {0, 0, 7, 4}},
                         Case{{6, 0, 0, 4}, {6, 0, 0, 4}}}) {
        EXPECT_EQ(plat::blit(dst, c.d, src, c.s, true), plat::Result::Refused);
        EXPECT_EQ(plat::blit(dst, c.d, src, c.s, false), plat::Result::Refused);
        // The target has not been drawn on, so a single nonzero pixel would mean part of the
        // picture was copied before the refusal.
        EXPECT_EQ(countNonZero(dst), 0);
    }
}

TEST_F(Surfaces, KeyedAndOpaqueCopies) {
    ASSERT_EQ(plat::fill(dst, 3), plat::Result::Ok);
    // The target rectangle ends exactly at (40, 30), the furthest corner still accepted. Source
    // pixel (1, 0) lands on (35, 26), where the keyed copy must leave the 3 underneath.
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
    // Surfaces are restored one by one: this brings back src only, so the blit at the end still
    // fails because of dst.
    EXPECT_EQ(plat::restore(src), plat::Result::Ok);
    EXPECT_EQ(plat::lock(src, &pixels, &pitch), plat::Result::Ok);
    plat::unlock(src);
    EXPECT_EQ(countNonZero(src), 0) << "a restored surface has lost its picture";
    EXPECT_EQ(plat::blit(dst, {0, 0, 1, 1}, src, {0, 0, 1, 1}, false), plat::Result::SurfaceLost)
        << "the target is still lost";
}

TEST_F(Surfaces, LockGivesPointerAndPitch) {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(plat::lock(dst, &pixels, &pitch), plat::Result::Ok);
    EXPECT_EQ(pitch, 40);
    // One byte per pixel, rows one pitch apart: row 2, column 5 is byte 2 * 40 + 5 = 85.
    pixels[2 * pitch + 5] = 77;
    plat::unlock(dst);
    EXPECT_EQ(pixelOf(dst, 5, 2), 77);
}

TEST(FrameConversion, MatchesSdlsOwnBlitForEveryIndex) {
    // At a width of 13, SDL's rows may be longer than the picture, so a mix-up of width and pitch
    // shows up here.
    for (const int width : {640, 13}) {
        const int height = 7;
        plat::PaletteEntry palette[256];
        vx::gamePalette(palette);
        // Three different channel values show a swapped channel. The fourth byte is 0, yet the
        // table entry must come out opaque, as 0xFF010203.
        palette[7] = {1, 2, 3, 0};
        plat::SdlReferenceConversion sdl(width, height);
        ASSERT_TRUE(sdl.valid());
        sdl.setPalette(palette);
        std::vector<uint8_t> frame(size_t(width) * height);
        // 37 is odd, so 256 pixels in a row take 256 different indices, and i / 256 shifts each
        // further run. The 640-wide frame's 4480 pixels therefore hold every index; the 13-wide
        // one's 91 pixels hold 91 different ones.
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 37 + i / 256);
        for (int y = 0; y < height; ++y) std::memcpy(sdl.indices() + y * sdl.pitch(), &frame[size_t(y) * width], width);
        const auto* expected = static_cast<const uint32_t*>(sdl.convert());
        uint32_t table[256];
        plat::buildArgbTable(palette, table);
        std::vector<uint32_t> ours(frame.size());
        plat::convertIndexedFrame(frame.data(), width, table, ours.data(), width * 4, width, height);
        // Only the 24 colour bits are compared; the alpha byte is left out.
        for (size_t i = 0; i < frame.size(); ++i)
            ASSERT_EQ(ours[i] & 0xFFFFFF, expected[i] & 0xFFFFFF) << "width " << width << " pixel " << i;
        EXPECT_EQ(table[7], 0xFF010203u);
    }
}

TEST(FrameConversion, ScaledCopiesEachPixelIntoAWholeBlock) {
    const int width = 13, height = 5;
    uint32_t table[256];
    // Each index gets its own grey, such as 0xFF0A0A0A for index 10, so a pixel taken from the
    // wrong place cannot match by chance of colour alone.
    for (int i = 0; i < 256; ++i) table[i] = 0xFF000000u | uint32_t(i) * 0x010101u;
    std::vector<uint8_t> frame(size_t(width) * height);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 7 + 3);
    for (const int factor : {1, 2, 3}) {
        const int outWidth = width * factor + 2;  // a pitch wider than the picture
        std::vector<uint32_t> out(size_t(outWidth) * height * factor, 0xDEADBEEFu);
        plat::convertIndexedFrameScaled(frame.data(), width, table, out.data(), outWidth * 4, width, height, factor);
        for (int y = 0; y < height * factor; ++y)
            for (int x = 0; x < outWidth; ++x) {
                // Dividing by the factor finds the source pixel: with factor 3, output (7, 4)
                // comes from column 2, row 1. The two columns beyond the picture must keep the
                // fill value, or the conversion wrote into the pitch's padding.
                const uint32_t want =
                    x < width * factor ? table[frame[size_t(y / factor) * width + size_t(x / factor)]] : 0xDEADBEEFu;
                ASSERT_EQ(out[size_t(y) * outWidth + x], want) << "factor " << factor << " at " << x << "," << y;
            }
    }
}

TEST(HeadlessClock, WaitJumpsToTheDeadlineOnlyWhenBehind) {
    plat::headless::reset();
    EXPECT_EQ(plat::timeMs(), plat::headless::kClockStart);
    plat::waitUntil(plat::timeMs(), 17);
    EXPECT_EQ(plat::timeMs(), plat::headless::kClockStart + 17);
    const uint32_t mark = plat::timeMs();
    plat::headless::advanceClock(30);
    // The clock is already 30 past the mark and the deadline was 17, so the wait must leave it
    // alone and not turn it back.
    plat::waitUntil(mark, 17);
    EXPECT_EQ(plat::timeMs(), mark + 30);
    // The deadline wraps: 0xFFFFFFFF + 2 is 1. A plain "is now past the deadline" comparison would
    // skip this wait.
    plat::headless::setClock(0xFFFFFFFFu);
    plat::waitUntil(0xFFFFFFFFu, 2);
    EXPECT_EQ(plat::timeMs(), 1u);
}

TEST(HeadlessMessages, ScriptIsReleasedFrameByFrameInOrder) {
    plat::headless::reset();
    // Scripted out of order: the frame number decides when a message is released, and the script's
    // order decides only within a frame.
    plat::headless::scriptMessage(1, {plat::WM_KEYDOWN, 0x41, 0});
    plat::headless::scriptMessage(0, {plat::WM_CHAR, 0x42, 0});
    plat::headless::scriptMessage(1, {plat::WM_KEYUP, 0x41, 0});
    plat::Message m;
    ASSERT_TRUE(plat::peekMessage());
    ASSERT_TRUE(plat::getMessage(m));
    EXPECT_EQ(m.message, plat::WM_CHAR);
    EXPECT_FALSE(plat::peekMessage()) << "frame 0 may run now";
    plat::Surface *primary, *back;
    ASSERT_TRUE(plat::createDisplay(640, 480, &primary, &back));
    // The flip ends frame 0, which releases the two messages scripted for frame 1.
    ASSERT_EQ(plat::flip(), plat::Result::Ok);
    ASSERT_TRUE(plat::peekMessage());
    ASSERT_TRUE(plat::getMessage(m));
    EXPECT_EQ(m.message, plat::WM_KEYDOWN);
    ASSERT_TRUE(plat::getMessage(m));
    EXPECT_EQ(m.message, plat::WM_KEYUP);
    EXPECT_FALSE(plat::peekMessage());
    plat::postQuitMessage(0);
    ASSERT_TRUE(plat::peekMessage());
    // A pending quit counts for peekMessage, but getMessage returns false for it while still
    // filling in the message. That false is what ends a main loop.
    EXPECT_FALSE(plat::getMessage(m));
    EXPECT_EQ(m.message, plat::WM_QUIT);
    plat::headless::reset();
}

TEST(Resources, EmbeddedAndOverridden) {
    plat::headless::reset();
    plat::ResourceData data{};
    ASSERT_TRUE(plat::findResource("SPRITES", "BITMAP", &data));
    // More than 320 * 200 bytes, so there is room for headers besides one byte per pixel, and the
    // data starts with the first letter of a bitmap file's "BM".
    EXPECT_GT(data.size, 320u * 200u);
    EXPECT_EQ(data.data[0], 'B');
    ASSERT_TRUE(plat::findResource("BING", "WAVE", &data));
    // Name and type are matched together, so a bitmap's name finds nothing among the waves.
    EXPECT_FALSE(plat::findResource("SPRITES", "WAVE", &data));
    EXPECT_FALSE(plat::findResource("DAUERSOUND", "WAVE", &data));
    plat::headless::hideResource("BING", "WAVE");
    EXPECT_FALSE(plat::findResource("BING", "WAVE", &data));
    static const uint8_t bytes[3] = {1, 2, 3};
    // An override wins over the hiding above, and the lookup hands back the caller's own pointer.
    // The array is static, so it outlives the call.
    plat::headless::overrideResource("BING", "WAVE", bytes, 3);
    ASSERT_TRUE(plat::findResource("BING", "WAVE", &data));
    EXPECT_EQ(data.data, bytes);
    plat::headless::reset();
    ASSERT_TRUE(plat::findResource("BING", "WAVE", &data));
    EXPECT_NE(data.data, bytes);
}

}  // namespace
}  // namespace vx
