/*
 * Checks the conversion of 8-bit indexed frames to 32-bit pixels in two ways. The plain conversion
 * is compared pixel by pixel with SDL's own result for the same frame and palette; the scaled one
 * is compared with a direct lookup, including the margin it must leave alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bench/sdl_reference_conversion.h"
#include "display/palette.h"
#include "platform/common/frame_convert.h"
#include "platform/platform.h"
#include "tests/display/test_support.h"

namespace vx {
namespace {

TEST(FrameConversion, MatchesSdlsOwnBlitForEveryIndex) {
    for (const int width : {640, 13}) {
        const int height = 7;
        plat::PaletteEntry palette[256];
        vx::gamePalette(palette);
        // Three different channel values show their order in the word: 1, 2, 3 becomes 0xFF010203.
        // The top byte is FF although the entry's fourth value is 0.
        palette[7] = {1, 2, 3, 0};
        bench::SdlReferenceConversion sdl(width, height);
        ASSERT_TRUE(sdl.valid());
        sdl.setPalette(palette);
        std::vector<uint8_t> frame(size_t(width) * height);
        // 37 is odd, so 256 pixels in a row take 256 different indices. The 640 wide frame covers
        // them all; the 13 wide one has 91 pixels and as many indices.
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 37 + i / 256);
        for (int y = 0; y < height; ++y) std::memcpy(sdl.indices() + y * sdl.pitch(), &frame[size_t(y) * width], width);
        const auto* expected = static_cast<const uint32_t*>(sdl.convert());
        uint32_t table[256];
        plat::buildArgbTable(palette, table);
        std::vector<uint32_t> ours(frame.size());
        plat::convertIndexedFrame(frame.data(), width, table, ours.data(), width * 4, width, height);
        // The top byte is masked off on both sides, so only the colour has to agree with SDL.
        for (size_t i = 0; i < frame.size(); ++i)
            ASSERT_EQ(ours[i] & 0xFFFFFF, expected[i] & 0xFFFFFF) << "width " << width << " pixel " << i;
        EXPECT_EQ(table[7], 0xFF010203u);
    }
}

TEST(FrameConversion, ScaledCopiesEachPixelIntoAWholeBlock) {
    const int width = 13, height = 5;
    uint32_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = 0xFF000000u | uint32_t(i) * 0x010101u;
    std::vector<uint8_t> frame(size_t(width) * height);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 7 + 3);
    for (const int factor : {1, 2, 3}) {
        const int outWidth = width * factor + 2;  // a pitch wider than the picture
        std::vector<uint32_t> out(size_t(outWidth) * height * factor, 0xDEADBEEFu);
        plat::convertIndexedFrameScaled(frame.data(), width, table, out.data(), outWidth * 4, width, height, factor);
        for (int y = 0; y < height * factor; ++y)
            for (int x = 0; x < outWidth; ++x) {
                // At factor 3 a row is 41 pixels wide and the picture 39. Output pixel (5, 4)
                // comes from source pixel (1, 1), while columns 39 and 40 must keep the fill
                // value.
                const uint32_t want =
                    x < width * factor ? table[frame[size_t(y / factor) * width + size_t(x / factor)]] : 0xDEADBEEFu;
                ASSERT_EQ(out[size_t(y) * outWidth + x], want) << "factor " << factor << " at " << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace vx
