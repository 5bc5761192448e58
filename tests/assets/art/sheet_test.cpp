// The sprite sheet the game carries, checked against its layout: format,
// palette, a picture in every frame the game draws and nothing elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "display/palette.h"
#include "platform/platform.h"

namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr size_t kPixelOffset = 14 + 40 + 256 * 4;

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

struct Sheet {
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Rows are stored bottom-up.
    uint8_t at(int x, int y) const { return data[kPixelOffset + size_t(kHeight - 1 - y) * kWidth + x]; }
};

Sheet embeddedSheet() {
    plat::ResourceData res{};
    EXPECT_TRUE(plat::findResource("SPRITES", "BITMAP", &res));
    return Sheet{res.data, res.size};
}

// The frames each screen draws, as (row, frame).
std::set<std::pair<int, int>> listedFrames() {
    std::set<std::pair<int, int>> listed;
    const auto add = [&](int row, int first, int last) {
        for (int f = first; f <= last; ++f) listed.insert({row, f});
    };
    add(0, 0, 18);   // digits, dim and bright arrows, colon
    add(1, 0, 3);    // growth
    add(1, 4, 11);   // the Vrillox
    add(1, 13, 13);  // hard block
    add(2, 1, 18);   // enemies, sparks, blast
    add(3, 0, 2);    // filler, map tiles
    add(3, 4, 19);   // tank, ground, surface
    add(4, 0, 19);   // ships, shot, badges, lifebug, mine
    add(5, 0, 13);   // Energy:, F1, F2, to continue!
    add(5, 17, 19);  // Infest:
    add(6, 0, 7);    // Stage:, Round:
    add(7, 0, 14);   // the logo strip
    add(8, 0, 3);    // Pause
    return listed;
}

int filledPixels(const Sheet& sheet, int row, int frame) {
    const int size = row == 8 ? 32 : 16, top = row == 8 ? 128 : 16 * row;
    int filled = 0;
    for (int y = top; y < top + size; ++y)
        for (int x = frame * size; x < (frame + 1) * size; ++x) filled += sheet.at(x, y) != 0;
    return filled;
}

TEST(ArtSheet, IsAn8BitBottomUpBitmapOfTheSheetSize) {
    const Sheet sheet = embeddedSheet();
    ASSERT_EQ(sheet.size, kPixelOffset + size_t(kWidth) * kHeight);
    EXPECT_EQ(std::memcmp(sheet.data, "BM", 2), 0);
    EXPECT_EQ(le32(sheet.data + 10), kPixelOffset);
    const uint8_t* info = sheet.data + 14;
    EXPECT_EQ(le32(info), 40u);
    EXPECT_EQ(int32_t(le32(info + 4)), kWidth);
    EXPECT_EQ(int32_t(le32(info + 8)), kHeight);  // positive: bottom-up
    EXPECT_EQ(le16(info + 12), 1);
    EXPECT_EQ(le16(info + 14), 8);
    EXPECT_EQ(le32(info + 16), 0u);  // uncompressed
    EXPECT_EQ(le32(info + 32), 0u);  // colours used 0: a full table of 256
}

TEST(ArtSheet, ColourTableIsTheGamePalette) {
    const Sheet sheet = embeddedSheet();
    ASSERT_GE(sheet.size, kPixelOffset);
    plat::PaletteEntry expected[256];
    vx::gamePalette(expected);
    for (int i = 0; i < 256; ++i) {
        const uint8_t* e = sheet.data + 14 + 40 + 4 * i;
        EXPECT_EQ(e[2], expected[i].red) << "entry " << i;
        EXPECT_EQ(e[1], expected[i].green) << "entry " << i;
        EXPECT_EQ(e[0], expected[i].blue) << "entry " << i;
        EXPECT_EQ(e[3], 0) << "entry " << i;
    }
    // Spot checks of the palette itself, so a wrong palette cannot pass twice.
    EXPECT_EQ(expected[0].red | expected[0].green | expected[0].blue, 0);
    EXPECT_EQ(expected[215].red & expected[215].green & expected[215].blue, 255);
    EXPECT_EQ(expected[36 * 2 + 6 * 3 + 4].green, 153);
    EXPECT_EQ(expected[216 + 10].red, 134);
    EXPECT_EQ(expected[247].blue, 164);
}

TEST(ArtSheet, EveryListedFrameHasAPictureAndNoOtherFrameHasAny) {
    const Sheet sheet = embeddedSheet();
    ASSERT_EQ(sheet.size, kPixelOffset + size_t(kWidth) * kHeight);
    const auto listed = listedFrames();
    for (int row = 0; row <= 8; ++row) {
        const int frames = row == 8 ? 10 : 20;
        for (int f = 0; f < frames; ++f) {
            const int filled = filledPixels(sheet, row, f);
            if (listed.count({row, f}))
                EXPECT_GE(filled, 8) << "row " << row << " frame " << f << " is (nearly) empty";
            else
                EXPECT_EQ(filled, 0) << "row " << row << " frame " << f << " should be empty";
        }
    }
    for (int y = 160; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(sheet.at(x, y), 0) << "stray pixel at " << x << "," << y;
}

TEST(ArtSheet, LogoStripCoversItsWholeWidthAndHeight) {
    const Sheet sheet = embeddedSheet();
    ASSERT_EQ(sheet.size, kPixelOffset + size_t(kWidth) * kHeight);
    int left = kWidth, right = -1, top = kHeight, bottom = -1;
    for (int y = 112; y < 128; ++y)
        for (int x = 0; x < 240; ++x)
            if (sheet.at(x, y)) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    // The dotted logo spans x 64..542 on the title page only if the word fills the strip.
    EXPECT_LE(left, 4);
    EXPECT_GE(right, 235);
    EXPECT_EQ(top, 112);
    EXPECT_EQ(bottom, 127);
}

// Ground cells sit in a diagonal pattern of four variants, so any variant may
// border any other: their outer rings must agree pixel for pixel.
TEST(ArtSheet, GroundVariantsShareTheirBorderSoAnyNeighboursMeet) {
    const Sheet sheet = embeddedSheet();
    ASSERT_EQ(sheet.size, kPixelOffset + size_t(kWidth) * kHeight);
    const auto ground = [&](int variant, int x, int y) { return sheet.at(16 * (12 + variant) + x, 48 + y); };
    for (int variant = 1; variant < 4; ++variant)
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(ground(variant, i, 0), ground(0, i, 0)) << "top, variant " << variant << " x " << i;
            EXPECT_EQ(ground(variant, i, 15), ground(0, i, 15)) << "bottom, variant " << variant << " x " << i;
            EXPECT_EQ(ground(variant, 0, i), ground(0, 0, i)) << "left, variant " << variant << " y " << i;
            EXPECT_EQ(ground(variant, 15, i), ground(0, 15, i)) << "right, variant " << variant << " y " << i;
        }
    // The surface row ends in the same rock as the ground it stands on, and its
    // crust meets its neighbours at one height.
    const auto crustTop = [&](int variant, int x) {
        int y = 0;
        while (y < 16 && sheet.at(16 * (16 + variant) + x, 48 + y) == 0) ++y;
        return y;
    };
    for (int variant = 0; variant < 4; ++variant) {
        EXPECT_EQ(crustTop(variant, 0), crustTop(0, 15)) << "variant " << variant;
        EXPECT_EQ(crustTop(variant, 15), crustTop(0, 0)) << "variant " << variant;
        EXPECT_LT(crustTop(variant, 0), 8);
        for (int x = 0; x < 16; ++x) EXPECT_EQ(sheet.at(16 * (16 + variant) + x, 48 + 15), ground(variant, x, 15)) << variant;
    }
}

// Sprites are keyed on index 0; a ship with holes would show the stars through.
TEST(ArtSheet, ShipsAreSolidDiscsWithoutTransparentHoles) {
    const Sheet sheet = embeddedSheet();
    ASSERT_EQ(sheet.size, kPixelOffset + size_t(kWidth) * kHeight);
    for (int frame : {0, 8})
        for (int y = 3; y <= 12; ++y)
            for (int x = 3; x <= 12; ++x) {
                if ((x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) > 30) continue;
                EXPECT_NE(sheet.at(16 * frame + x, 64 + y), 0) << "ship " << frame << " at " << x << "," << y;
            }
}

}  // namespace
