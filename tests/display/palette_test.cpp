#include "display/palette.h"

#include <gtest/gtest.h>

#include <ostream>

#include "display/bitmap_loader.h"
#include "platform/platform.h"
#include "tests/case_names.h"

namespace vx {
namespace {

struct Entry {
    int index;
    int red, green, blue;
};

std::ostream& operator<<(std::ostream& out, const Entry& e) { return out << "entry " << e.index; }

// Worked out by hand: the cube is index 36 r + 6 g + b with each level times
// 51; grey k is 255 k / 19 rounded down; the last twenty are listed colours.
const Entry kEntries[] = {
    {0, 0, 0, 0},          {1, 0, 0, 51},         {6, 0, 51, 0},       {43, 51, 51, 51},
    {100, 102, 204, 204},  {137, 153, 204, 255},  {180, 255, 0, 0},    {209, 255, 204, 255},
    {215, 255, 255, 255},  {216, 0, 0, 0},        {217, 13, 13, 13},   {218, 26, 26, 26},
    {222, 80, 80, 80},     {226, 134, 134, 134},  {234, 241, 241, 241}, {235, 255, 255, 255},
    {236, 134, 134, 134},  {238, 203, 203, 203},  {239, 178, 178, 178}, {246, 255, 251, 240},
    {247, 160, 160, 164},  {248, 128, 128, 128},  {249, 255, 0, 0},    {252, 0, 0, 255},
    {253, 255, 0, 255},    {255, 255, 255, 255},
};

class PaletteEntryTest : public ::testing::TestWithParam<Entry> {};

TEST_P(PaletteEntryTest, GamePaletteHoldsTheEntry) {
    const Entry& e = GetParam();
    plat::PaletteEntry palette[256];
    gamePalette(palette);
    EXPECT_EQ(int(palette[e.index].red), e.red);
    EXPECT_EQ(int(palette[e.index].green), e.green);
    EXPECT_EQ(int(palette[e.index].blue), e.blue);
    EXPECT_EQ(int(palette[e.index].flags), 0);
}

// The sprite sheet's own colour table is what the display shows through.
TEST_P(PaletteEntryTest, SpritesBitmapCarriesTheEntry) {
    const Entry& e = GetParam();
    plat::PaletteEntry palette[256];
    ASSERT_TRUE(LoadBitmapPalette("SPRITES", palette));
    EXPECT_EQ(int(palette[e.index].red), e.red);
    EXPECT_EQ(int(palette[e.index].green), e.green);
    EXPECT_EQ(int(palette[e.index].blue), e.blue);
}

INSTANTIATE_TEST_SUITE_P(ByHand, PaletteEntryTest, ::testing::ValuesIn(kEntries), testing::CaseName());

}  // namespace
}  // namespace vx
