/*
 * Checks how bitmap bytes become palettes, index arrays and surface pixels. makeBmp builds small
 * bitmap files in memory from a BmpSpec, and the tests repeat its colour and index formulas as
 * their expectations, so the two must change together. The palette tests pass the bytes to
 * LoadBitmapPalette through an overridden resource or a temporary file, the ReadBitmap tests hand
 * them straight to the reader, and the CopyBitmap tests carry a read bitmap on to a surface.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/bitmap_loader.h"
#include "display/display.h"
#include "display/palette.h"
#include "platform/headless.h"
#include "tests/case_names.h"
#include "tests/display/test_support.h"

namespace vx {
namespace {

using testing::pixelOf;

// Little-endian whatever the host: 0x01020304 is stored as 04 03 02 01. The vector must already be
// long enough.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// The defaults give a readable 2 x 2, 8-bit, uncompressed bitmap, so a test names just the fields
// it bends, in the order declared here.
struct BmpSpec {
    int bits = 8;
    int width = 2;
    int height = 2;  // negative: top-down
    uint32_t coloursUsed = 0;
    uint32_t headerSize = 40;
    uint32_t compression = 0;
    bool fileHeader = true;
    int tableEntries = -1;  // -1: as the header announces
};

// Colour entry i is (red i, green 2i, blue 3i); pixel (x, y) of the top-down
// picture is index (x + 3y) & mask.
std::vector<uint8_t> makeBmp(const BmpSpec& s) {
    const int rows = s.height < 0 ? -s.height : s.height;
    // Above 8 bits no table is announced; otherwise coloursUsed counts, with 0 meaning the full 1
    // << bits. tableEntries changes what is written but not what the header says, which makes
    // tables shorter or longer than announced.
    const uint32_t announced = s.bits > 8 ? 0 : s.coloursUsed ? s.coloursUsed : 1u << s.bits;
    const int entries = s.tableEntries >= 0 ? s.tableEntries : int(announced);
    // Rows are padded to four bytes: 11 pixels of 4 bits are 44 bits, and (44 + 31) / 32 * 4 = 8
    // bytes.
    const size_t stride = (size_t(s.width) * size_t(s.bits) + 31) / 32 * 4;
    const size_t info = s.fileHeader ? 14 : 0;
    const size_t table = info + s.headerSize;
    const size_t pixels = table + size_t(entries) * 4;
    std::vector<uint8_t> b(pixels + stride * size_t(rows), 0);
    if (s.fileHeader) {
        b[0] = 'B';
        b[1] = 'M';
        put32(b, 2, uint32_t(b.size()));
        put32(b, 10, uint32_t(pixels));
    }
    // With a 12-byte header the fields from offset 12 on fall into the colour table, so the table
    // loop has to come after these writes for its entries to win.
    put32(b, info, s.headerSize);
    put32(b, info + 4, uint32_t(s.width));
    put32(b, info + 8, uint32_t(s.height));
    put16(b, info + 12, 1);
    put16(b, info + 14, uint16_t(s.bits));
    put32(b, info + 16, s.compression);
    put32(b, info + 32, s.coloursUsed);
    for (int i = 0; i < entries; ++i) {
        b[table + 4 * i] = uint8_t(3 * i);      // blue
        b[table + 4 * i + 1] = uint8_t(2 * i);  // green
        b[table + 4 * i + 2] = uint8_t(i);      // red
    }
    if (s.bits <= 8) {
        const unsigned mask = (1u << s.bits) - 1;
        for (int y = 0; y < rows; ++y) {
            const int stored = s.height < 0 ? y : rows - 1 - y;
            for (int x = 0; x < s.width; ++x) {
                const unsigned v = unsigned(x + 3 * y) & mask;
                const size_t bit = size_t(x) * size_t(s.bits);
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0. The |= relies on the buffer starting out zeroed.
                b[pixels + stride * size_t(stored) + bit / 8] |= uint8_t(v << (8 - s.bits - bit % 8));
            }
        }
    }
    return b;
}

class BitmapPalette : public ::testing::Test {
protected:
    void SetUp() override { plat::headless::reset(); }
    void TearDown() override { plat::headless::reset(); }
    plat::PaletteEntry palette[256];
};

// The default palette reads the index as three bits red, three green, two blue. Index 37 is 001
// 001 01, so red and green are 255 / 7 = 36 and blue is 255 / 3 = 85. The range excludes to, and a
// failed ASSERT leaves this helper but not the calling test.
void expectDefault(const plat::PaletteEntry* p, int from, int to) {
    for (int i = from; i < to; ++i) {
        ASSERT_EQ(p[i].red, ((i >> 5) & 7) * 255 / 7) << i;
        ASSERT_EQ(p[i].green, ((i >> 2) & 7) * 255 / 7) << i;
        ASSERT_EQ(p[i].blue, (i & 3) * 255 / 3) << i;
        ASSERT_EQ(p[i].flags, 0) << i;
    }
}

TEST_F(BitmapPalette, DefaultWhenNeitherResourceNorFileExists) {
    ASSERT_TRUE(LoadBitmapPalette("NO SUCH BITMAP", palette));
    expectDefault(palette, 0, 256);
    struct Colour {
        int index, red, green, blue;
    };
    for (const Colour c : {Colour{0, 0, 0, 0}, Colour{255, 255, 255, 255}, Colour{28, 0, 255, 0},
                           Colour{224, 255, 0, 0}, Colour{3, 0, 0, 255}}) {
        EXPECT_EQ(palette[c.index].red, c.red) << c.index;
        EXPECT_EQ(palette[c.index].green, c.green) << c.index;
        EXPECT_EQ(palette[c.index].blue, c.blue) << c.index;
    }
}

TEST_F(BitmapPalette, SpritesResourceGivesTheGamePalette) {
    ASSERT_TRUE(LoadBitmapPalette("SPRITES", palette));
    plat::PaletteEntry expected[256];
    gamePalette(expected);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(palette[i].red, expected[i].red) << i;
        ASSERT_EQ(palette[i].green, expected[i].green) << i;
        ASSERT_EQ(palette[i].blue, expected[i].blue) << i;
        ASSERT_EQ(palette[i].flags, 0) << i;
    }
    // Spot checks of the fixed indices other code draws with.
    EXPECT_EQ(palette[215].red, 255);
    EXPECT_EQ(palette[226].green, 134);
    EXPECT_EQ(palette[246].blue, 240);
    EXPECT_EQ(palette[249].red, 255);
    EXPECT_EQ(palette[249].green, 0);
}

struct ResourceCase {
    const char* what;
    BmpSpec spec;
    int taken;  // entries from the table; the rest stay default
};

std::ostream& operator<<(std::ostream& out, const ResourceCase& c) {
    return out << c.what << ", " << c.taken << " entries taken";
}

class ResourcePalette : public BitmapPalette, public ::testing::WithParamInterface<ResourceCase> {};

TEST_P(ResourcePalette, TakesTheAnnouncedEntries) {
    const ResourceCase& c = GetParam();
    const std::vector<uint8_t> bmp = makeBmp(c.spec);
    plat::headless::overrideResource("PAL", "BITMAP", bmp.data(), bmp.size());
    ASSERT_TRUE(LoadBitmapPalette("PAL", palette));
    // The cast wraps as makeBmp does: entry 100 has blue 300, stored as 44.
    for (int i = 0; i < c.taken; ++i) {
        ASSERT_EQ(palette[i].red, uint8_t(i)) << c.what << " entry " << i;
        ASSERT_EQ(palette[i].green, uint8_t(2 * i)) << c.what << " entry " << i;
        ASSERT_EQ(palette[i].blue, uint8_t(3 * i)) << c.what << " entry " << i;
    }
    expectDefault(palette, c.taken, 256);
}

// The last two cases write 256 real entries yet expect none, so the refusal must come from the
// header, not from a missing table. The 108-byte header moves the table to offset 122, so the
// resource route has to honour the header size.
INSTANTIATE_TEST_SUITE_P(Foundation, ResourcePalette,
                         ::testing::Values(ResourceCase{"8-bit", BmpSpec{}, 256},
                                           ResourceCase{"4-bit", BmpSpec{.bits = 4}, 16},
                                           ResourceCase{"1-bit", BmpSpec{.bits = 1}, 2},
                                           ResourceCase{"5 used", BmpSpec{.coloursUsed = 5}, 5},
                                           ResourceCase{"no file header", BmpSpec{.fileHeader = false}, 256},
                                           ResourceCase{"larger header", BmpSpec{.headerSize = 108}, 256},
                                           ResourceCase{"short header", BmpSpec{.headerSize = 12, .tableEntries = 256}, 0},
                                           ResourceCase{"24-bit", BmpSpec{.bits = 24, .tableEntries = 256}, 0}),
                         testing::CaseName());

TEST_F(BitmapPalette, AnnouncedTableLongerThanTheResourceStopsAtItsEnd) {
    // 200 announced, 3 present, then 8 bytes of pixels: nothing is read past the end.
    const std::vector<uint8_t> bmp = makeBmp({.coloursUsed = 200, .tableEntries = 3});
    plat::headless::overrideResource("PAL", "BITMAP", bmp.data(), bmp.size());
    ASSERT_TRUE(LoadBitmapPalette("PAL", palette));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(palette[i].green, uint8_t(2 * i));
    // The 8 pixel bytes have room for two more entries, 3 and 4, which are left unchecked; from 5
    // on there is no data and the defaults must stand.
    expectDefault(palette, 5, 256);
}

// No resource bears the path's name, so LoadBitmapPalette goes on to open it as a file. This route
// reads past the counted table up to the end of the file.
TEST_F(BitmapPalette, FileFallbackSwapsOnlyTheCountedEntries) {
    const std::string path = ::testing::TempDir() + "foundation_palette.bmp";
    // 4 bits: 16 counted entries, then the pixel bytes are read on as raw entries.
    const std::vector<uint8_t> bmp = makeBmp({.bits = 4, .width = 8, .height = 2});
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bmp.data(), 1, bmp.size(), file);
    std::fclose(file);
    ASSERT_TRUE(LoadBitmapPalette(path.c_str(), palette));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(palette[i].red, uint8_t(i));
        EXPECT_EQ(palette[i].blue, uint8_t(3 * i));
    }
    // Entries 16 and 17 hold the eight pixel bytes as read, in the file's order.
    const size_t pixels = 14 + 40 + 16 * 4;
    // Picture row 1 is stored first and holds indices 3 to 10, so entry 16 reads 34 56 78 9A in
    // hex: red 0x34, green 0x56, blue 0x78, flags 0x9A. A counted entry would have taken its first
    // byte as blue.
    for (int e = 0; e < 2; ++e) {
        EXPECT_EQ(palette[16 + e].red, bmp[pixels + 4 * e]);
        EXPECT_EQ(palette[16 + e].green, bmp[pixels + 4 * e + 1]);
        EXPECT_EQ(palette[16 + e].blue, bmp[pixels + 4 * e + 2]);
        EXPECT_EQ(palette[16 + e].flags, bmp[pixels + 4 * e + 3]);
    }
    // Keeps the loop above from passing on bytes that are all zero.
    EXPECT_NE(palette[16].red | palette[16].green | palette[16].blue | palette[16].flags, 0);
    expectDefault(palette, 18, 256);
    std::remove(path.c_str());
}

TEST_F(BitmapPalette, FileWithAnotherHeaderSizeCountsNothing) {
    const std::string path = ::testing::TempDir() + "foundation_palette108.bmp";
    // The table starts at 14 + 108 = 122, but the file route reads on from 14 + 40 = 54, inside
    // the longer header. As a resource, the same header yields all 256 entries.
    const std::vector<uint8_t> bmp = makeBmp({.bits = 8, .headerSize = 108});
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bmp.data(), 1, bmp.size(), file);
    std::fclose(file);
    ASSERT_TRUE(LoadBitmapPalette(path.c_str(), palette));
    // Read raw from just after the 40 bytes, nothing turned round.
    EXPECT_EQ(palette[0].red, bmp[54]);
    EXPECT_EQ(palette[0].blue, bmp[56]);
    std::remove(path.c_str());
}

// Width 11 needs row padding at all three depths, so a reader that ignored the stride would go
// wrong from the second stored row. The result is packed without padding, and a height of -3 comes
// back as 3.
TEST(ReadBitmap, UnpacksRowsTopDownAtEveryDepth) {
    for (const int bits : {1, 4, 8})
        for (const int height : {3, -3}) {
            const std::vector<uint8_t> bmp = makeBmp({.bits = bits, .width = 11, .height = height});
            Bitmap bitmap;
            ASSERT_TRUE(readBitmap(bmp.data(), bmp.size(), bitmap)) << bits << " bits";
            EXPECT_EQ(bitmap.width, 11);
            EXPECT_EQ(bitmap.height, 3);
            EXPECT_EQ(bitmap.colourCount, 1 << bits);
            const unsigned mask = (1u << bits) - 1;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 11; ++x)
                    ASSERT_EQ(bitmap.indices[y * 11 + x], (x + 3 * y) & mask) << bits << " bits, height " << height;
            freeBitmap(bitmap);
        }
}

// Each case spoils one thing in an otherwise readable bitmap; cut drops bytes from the end, and
// one missing pixel byte is enough. A refused read leaves indices null, so there is nothing to
// free.
TEST(ReadBitmap, RefusesWhatItCannotRead) {
    struct Case {
        const char* what;
        BmpSpec spec;
        size_t cut;
    };
    for (const Case c : {Case{"compressed", {.compression = 1}, 0}, Case{"24-bit", {.bits = 24}, 0},
                         Case{"short header", {.headerSize = 12}, 0}, Case{"truncated", {}, 1},
                         Case{"zero width", {.width = 0}, 0}}) {
        std::vector<uint8_t> bmp = makeBmp(c.spec);
        bmp.resize(bmp.size() - c.cut);
        Bitmap bitmap;
        EXPECT_FALSE(readBitmap(bmp.data(), bmp.size(), bitmap)) << c.what;
        EXPECT_EQ(bitmap.indices, nullptr);
    }
    Bitmap bitmap;
    EXPECT_FALSE(readBitmap(nullptr, 0, bitmap));
}

class CopyBitmap : public testing::DisplayTest {};

TEST_F(CopyBitmap, IndicesOfThePaletteArriveUnchanged) {
    // Colour table = the palette, so even its duplicate colours (0 and 216,
    // 215, 235 and 255) keep their own index.
    plat::ResourceData resource{};
    ASSERT_TRUE(plat::findResource("SPRITES", "BITMAP", &resource));
    std::vector<uint8_t> bmp(resource.data, resource.data + resource.size);
    const size_t pixels = bmp[10] | bmp[11] << 8;
    for (int i = 0; i < 256; ++i) bmp[pixels + size_t(i)] = uint8_t(i);  // bottom row: 0..255
    Bitmap bitmap;
    ASSERT_TRUE(readBitmap(bmp.data(), bmp.size(), bitmap));
    // Zero width and height select the whole bitmap. The first stored row is the picture's last,
    // so the values written above are looked for at y = 199.
    ASSERT_EQ(CopyBitmapToSurface(SpriteSheet, &bitmap, 0, 0, 0, 0), plat::Result::Ok);
    freeBitmap(bitmap);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(pixelOf(SpriteSheet, i, 199), i);
}

TEST_F(CopyBitmap, OtherColoursMapToTheNearestEntryAndTheSourceIsStretched) {
    // 2 x 2, 4 bits: indices 0, 1 on the top row and 3, 4 below, colours (i, 2i, 3i).
    const std::vector<uint8_t> bmp = makeBmp({.bits = 4, .width = 2, .height = 2});
    Bitmap bitmap;
    ASSERT_TRUE(readBitmap(bmp.data(), bmp.size(), bitmap));
    bitmap.colours[1] = {250, 5, 5, 0};
    plat::Surface* target = plat::createSurface(4, 4);
    ASSERT_EQ(CopyBitmapToSurface(target, &bitmap, 0, 0, 0, 0), plat::Result::Ok);
    // In squared differences, index 3 is 126 from black and 165 from grey 13, while index 4 is 224
    // from black and 107 from that grey. Pure red is also entry 249 and black also entry 216; the
    // lower index is expected.
    struct Expect {
        int x, y, index;
    };
    // (250, 5, 5) is nearest the cube's pure red 180; (4, 8, 12) the grey 13 at 217;
    // (3, 6, 9) still black. Each source pixel covers 2 x 2.
    for (const Expect e : {Expect{0, 0, 0}, Expect{1, 1, 0}, Expect{2, 0, 180}, Expect{3, 1, 180},
                           Expect{0, 2, 0}, Expect{1, 3, 0}, Expect{2, 2, 217}, Expect{3, 3, 217}})
        EXPECT_EQ(pixelOf(target, e.x, e.y), e.index) << e.x << "," << e.y;
    // A source rectangle: the right column only, stretched over the whole surface.
    ASSERT_EQ(CopyBitmapToSurface(target, &bitmap, 1, 0, 1, 2), plat::Result::Ok);
    EXPECT_EQ(pixelOf(target, 0, 0), 180);
    EXPECT_EQ(pixelOf(target, 3, 3), 217);
    EXPECT_EQ(CopyBitmapToSurface(nullptr, &bitmap, 0, 0, 0, 0), plat::Result::Failed);
    EXPECT_EQ(CopyBitmapToSurface(target, nullptr, 0, 0, 0, 0), plat::Result::Failed);
    plat::releaseSurface(target);
    freeBitmap(bitmap);
}

// CLR_INVALID plays two parts: as an argument it asks for the index at pixel (0, 0), here 123, and
// as a result it reports a lost surface. Red, black and white occur more than once in the palette,
// and the lowest index is expected.
TEST_F(CopyBitmap, MatchAndColourKey) {
    testing::setPixelOf(SpriteSheet, 0, 0, 123);
    EXPECT_EQ(MatchSurfaceColour(SpriteSheet, CLR_INVALID), 123u);
    EXPECT_EQ(MatchSurfaceColour(SpriteSheet, rgb(255, 0, 0)), 180u);
    EXPECT_EQ(MatchSurfaceColour(SpriteSheet, rgb(0, 0, 0)), 0u);
    EXPECT_EQ(MatchSurfaceColour(SpriteSheet, rgb(255, 255, 255)), 215u);
    EXPECT_EQ(pixelOf(SpriteSheet, 0, 0), 123) << "matching leaves the first pixel alone";
    // Black matches index 0 and is accepted as the key; white matches 215 and is refused.
    EXPECT_EQ(SetSurfaceColourKey(SpriteSheet, rgb(0, 0, 0)), plat::Result::Ok);
    EXPECT_EQ(SetSurfaceColourKey(SpriteSheet, rgb(255, 255, 255)), plat::Result::Failed);
    plat::headless::loseSurfaces();
    EXPECT_EQ(MatchSurfaceColour(SpriteSheet, rgb(1, 2, 3)), CLR_INVALID);
}

}  // namespace
}  // namespace vx
