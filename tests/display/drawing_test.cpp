/*
 * Tests sprite, number, pixel and line drawing by reading back the target's pixels. The fixture
 * repaints the sprite sheet so that a value on the back buffer names the row and frame it came
 * from; blockValue reduces a drawn block to that value, and frameValue gives the expected one.
 * Sprites that do not fit are refused whole, and the number tests build on this: a digit whose
 * frame is off the row leaves its column blank.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "display/display.h"
#include "display/drawing.h"
#include "tests/case_names.h"
#include "tests/display/test_support.h"

namespace vx {
namespace {

using testing::pixelOf;

// Every frame of the sheet filled with its own value 1 + 20 * row + frame,
// with a transparent top-left pixel, so a copy tells which frame it came from.
class Drawing : public testing::DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        uint8_t* pixels = nullptr;
        int32_t pitch = 0;
        ASSERT_EQ(plat::lock(SpriteSheet, &pixels, &pitch), plat::Result::Ok);
        for (int y = 0; y < kSheetHeight; ++y)
            for (int x = 0; x < kSheetWidth; ++x) {
                // Rows 0 to 7 hold 16-pixel frames in y 0 to 127, row 8 holds 32-pixel frames in y
                // 128 to 159, and anything below becomes 0. Pixel (69, 50) is row 3, frame 4, so
                // its value is 1 + 60 + 4 = 65.
                const int row = y < 128 ? y / 16 : y < 160 ? 8 : -1;
                const int w = row == 8 ? 32 : 16;
                const int top = row == 8 ? 128 : row * 16;
                const bool corner = x % w == 0 && (y - top) == 0;
                pixels[y * pitch + x] = row < 0 || corner ? 0 : uint8_t(frameValue(row, x / w));
            }
        plat::unlock(SpriteSheet);
    }
    // Values run from 1 to 170 (row 8, frame 9), so they fit a byte, do not repeat and differ from
    // the blank 0.
    static int frameValue(int row, int frame) { return 1 + 20 * row + frame; }

    // The value at every pixel of the w x h block at (x, y), or -1 if mixed.
    static int blockValue(int x, int y, int w, int h, bool skipCorner) {
        // -2 means no pixel seen yet and cannot clash with an index, which is 0 to 255. skipCorner
        // leaves out the transparent pixel, which would make a whole frame look mixed.
        int value = -2;
        for (int dy = 0; dy < h; ++dy)
            for (int dx = 0; dx < w; ++dx) {
                if (skipCorner && dx == 0 && dy == 0) continue;
                const int v = pixelOf(backBuffer, x + dx, y + dy);
                if (value == -2) value = v;
                else if (v != value) return -1;
            }
        return value;
    }
};

TEST_F(Drawing, RowTable) {
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(SpriteRowTable[r].width, 16);
        EXPECT_EQ(SpriteRowTable[r].height, 16);
    }
    EXPECT_EQ(SpriteRowTable[8].width, 32);
    EXPECT_EQ(SpriteRowTable[8].height, 32);
    EXPECT_EQ(SpriteRowTable[9].width, 0);
    EXPECT_EQ(SpriteRowTable[9].height, 0);
}

TEST_F(Drawing, KeyedCopyKeepsTheTargetUnderIndexZero) {
    // 200 lies above the highest frame value, so background cannot be mistaken for a copied frame.
    ASSERT_EQ(fill(backBuffer, 200), plat::Result::Ok);
    EXPECT_TRUE(DrawSprite(100, 50, 3, 4));
    EXPECT_EQ(pixelOf(backBuffer, 100, 50), 200);
    EXPECT_EQ(blockValue(100, 50, 16, 16, true), frameValue(3, 4));
    EXPECT_TRUE(DrawSpriteOpaque(200, 50, 8, 2));
    EXPECT_EQ(pixelOf(backBuffer, 200, 50), 0);
    EXPECT_EQ(blockValue(200, 50, 32, 32, true), frameValue(8, 2));
}

TEST_F(Drawing, RefusedRectanglesDrawNothing) {
    struct Case {
        int32_t x, y, row, frame;
    };
    // On the target, 630 + 16 and 610 + 32 pass 640 and 470 + 16 passes 480. On the sheet, frame
    // 20 of row 0 and frame 10 of row 8 start at x = 320, past the last frame. The largest frame
    // number times the width exceeds 32 bits, so the bounds check must cope with that as well. A
    // refusal still returns true.
    for (const Case c : {Case{630, 10, 0, 1}, Case{-1, 10, 0, 1}, Case{10, 470, 1, 0}, Case{10, -3, 1, 0},
                         Case{10, 10, 0, 20}, Case{10, 10, 8, 10}, Case{10, 10, 0, -1}, Case{610, 10, 8, 0},
                         Case{10, 10, 9, 0}, Case{10, 10, 10, 0}, Case{10, 10, -1, 0}, Case{10, 10, 0, 0x7FFFFFFF}}) {
        ClearDrawTarget();
        EXPECT_TRUE(DrawSprite(c.x, c.y, c.row, c.frame));
        EXPECT_TRUE(DrawSpriteOpaque(c.x, c.y, c.row, c.frame));
        EXPECT_EQ(testing::countNonZero(backBuffer), 0) << c.x << "," << c.y << " row " << c.row << " frame " << c.frame;
    }
    // The last whole position still draws.
    EXPECT_TRUE(DrawSpriteOpaque(624, 464, 0, 19));
    EXPECT_EQ(blockValue(624, 464, 16, 16, true), frameValue(0, 19));
}

struct NumberCase {
    int32_t value, digits;
    std::vector<int> frames;  // frame drawn in each 16-pixel column; -1 none
};

std::ostream& operator<<(std::ostream& out, const NumberCase& c) {
    return out << c.value << " in " << c.digits << (c.digits == 1 ? " digit" : " digits");
}

class DrawNumberTest : public Drawing, public ::testing::WithParamInterface<NumberCase> {};

// Digit 0 draws value 1, so a drawn zero differs from an empty column, which reads 0.
TEST_P(DrawNumberTest, DigitsLeftToRight) {
    const NumberCase& c = GetParam();
    DrawNumber(32, 100, c.value, 0, 0, c.digits);
    for (size_t i = 0; i < c.frames.size(); ++i) {
        const int v = blockValue(32 + 16 * int(i), 100, 16, 16, true);
        EXPECT_EQ(v, c.frames[i] < 0 ? 0 : frameValue(0, c.frames[i])) << "digit " << i;
    }
    // Nothing beyond the digits.
    EXPECT_EQ(blockValue(32 + 16 * int(c.frames.size()), 100, 16, 16, false), 0);
    EXPECT_EQ(blockValue(16, 100, 16, 16, false), 0);
}

// The leading column takes the whole remaining quotient: 150 in two digits gives frames 150 / 10 =
// 15 and 0. For -3 the quotient is 0 and the remainder -3, a frame that is refused, so the ones
// column stays empty.
INSTANTIATE_TEST_SUITE_P(Foundation, DrawNumberTest,
                         ::testing::Values(NumberCase{7, 2, {0, 7}}, NumberCase{123, 6, {0, 0, 0, 1, 2, 3}},
                                           NumberCase{150, 2, {15, 0}}, NumberCase{0, 1, {0}},
                                           NumberCase{999999, 6, {9, 9, 9, 9, 9, 9}},
                                           NumberCase{45, 1, {-1}},  // ones frame 45 lies past the row
                                           NumberCase{-3, 2, {0, -1}}), testing::CaseName());

// Each digit is added to the first frame: 42 from frame 4 draws frames 4 + 4 = 8 and 4 + 2 = 6 of
// row 1.
TEST_F(Drawing, DrawNumberWithAFirstFrameOffset) {
    DrawNumber(0, 0, 42, 1, 4, 2);
    EXPECT_EQ(blockValue(0, 0, 16, 16, true), frameValue(1, 8));
    EXPECT_EQ(blockValue(16, 0, 16, 16, true), frameValue(1, 6));
}

TEST_F(Drawing, PlotPixelWritesOneIndex) {
    PlotPixel(639, 479, 9);
    PlotPixel(0, 0, 8);
    EXPECT_EQ(pixelOf(backBuffer, 639, 479), 9);
    EXPECT_EQ(pixelOf(backBuffer, 0, 0), 8);
    EXPECT_EQ(testing::countNonZero(backBuffer), 2);
    PlotPixel(640, 0, 7);  // off the target: skipped, not written past it
    PlotPixel(-1, 5, 7);
    EXPECT_EQ(testing::countNonZero(backBuffer), 2);
}

struct LineCase {
    int32_t x0, y0, x1, y1;
    std::set<std::pair<int, int>> pixels;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) {
    return out << "from " << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
}

class DrawLineTest : public Drawing, public ::testing::WithParamInterface<LineCase> {};

// From (0, 0) to (4, 2) the ideal y at x = 1 is 0.5. The tie takes the straight step, so (1, 0) is
// lit and the line moves down at x = 2.
TEST_P(DrawLineTest, BresenhamWithStraightStepOnTies) {
    const LineCase& c = GetParam();
    const int ox = 100, oy = 100;  // room for negative directions
    DrawLine(ox + c.x0, oy + c.y0, ox + c.x1, oy + c.y1, 5);
    std::set<std::pair<int, int>> drawn;
    // The window covers offsets -20 to 19 from the origin, enough for the cases below.
    for (int y = 80; y < 120; ++y)
        for (int x = 80; x < 120; ++x)
            if (pixelOf(backBuffer, x, y)) drawn.insert({x - ox, y - oy});
    EXPECT_EQ(drawn, c.pixels);
    EXPECT_EQ(pixelOf(backBuffer, ox + c.x1, oy + c.y1), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Foundation, DrawLineTest,
    ::testing::Values(LineCase{0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
                      LineCase{0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}}, LineCase{5, 5, 5, 5, {{5, 5}}},
                      LineCase{0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
                      LineCase{0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
                      LineCase{3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
                      LineCase{0, 0, -2, -2, {{0, 0}, {-1, -1}, {-2, -2}}},
                      LineCase{0, 0, 0, -3, {{0, 0}, {0, -1}, {0, -2}, {0, -3}}},
                      LineCase{0, 0, 5, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}}), testing::CaseName());

// Pixels 636 to 639 lie on the 640-wide target; the other six are skipped.
TEST_F(Drawing, LineOffTheTargetKeepsToTheTarget) {
    DrawLine(636, 10, 645, 10, 3);
    EXPECT_EQ(testing::countNonZero(backBuffer), 4);
}

// Selector 0 is the primary and 1 the back buffer. An unknown one also returns true, so the result
// does not tell that the target was kept.
TEST_F(Drawing, DrawingFollowsTheDrawTarget) {
    SelectDrawTarget(0);
    EXPECT_EQ(GetDrawTarget(), primarySurface);
    PlotPixel(3, 3, 4);
    EXPECT_EQ(pixelOf(primarySurface, 3, 3), 4);
    EXPECT_EQ(pixelOf(backBuffer, 3, 3), 0);
    EXPECT_TRUE(SelectDrawTarget(2));
    EXPECT_EQ(GetDrawTarget(), primarySurface) << "an unknown selector changes nothing";
    SelectDrawTarget(1);
    EXPECT_EQ(GetDrawTarget(), backBuffer);
}

}  // namespace
}  // namespace vx
