/*
 * Draws the tile map and the frame around its window, then compares screen pixels with the sprite
 * sheet. A cell is expected at screen x = cell * 16 - camera + 320, and y likewise with 272, both
 * for cells inside the map and for those beyond its edges. Tests of the frame and of opaque tiles
 * first fill the screen with colour 7, so that an untouched pixel can be told from one drawn
 * black.
 */
#include "view/map_view.h"

#include <gtest/gtest.h>

#include <ostream>

#include "core/game_status.h"
#include "tests/case_names.h"
#include "tests/view/test_support.h"
#include "world/tile_map.h"

namespace vx {
namespace {

using testing::areaBlank;
using testing::frameHasPixels;
using testing::screenPixel;
using testing::sheetPixel;
using testing::spriteAt;

class MapViewTest : public testing::ViewTest {};

TEST_F(MapViewTest, CameraAtOriginShowsCellZeroAtWindowMiddle) {
    // An empty sprite would make the comparison below pass on a blank screen.
    ASSERT_TRUE(frameHasPixels(1, 13));
    setCell(0, 0, TILE_BLOCK);
    drawMapView(0, 0, 0, 64, 38, 24);
    EXPECT_TRUE(spriteAt(320, 272, 1, 13));
    // Left of and above the map lies open space.
    EXPECT_TRUE(areaBlank(16, 80, 320, 464));
    EXPECT_TRUE(areaBlank(320, 80, 624, 272));
}

// A camera at -1 lies in column -1 at offset 15. Rounding toward zero would give column 0 and
// offset -1 instead. The cell moves one pixel right, and x 320 now belongs to the empty cell
// beside it.
TEST_F(MapViewTest, CameraOneLeftOfOriginFloorsColumnAndOffset) {
    setCell(0, 0, TILE_BLOCK);
    drawMapView(-1, 0, 0, 64, 38, 24);
    EXPECT_TRUE(spriteAt(321, 272, 1, 13));
    EXPECT_EQ(screenPixel(320, 272), 0);
}

TEST_F(MapViewTest, FirstColumnReachesTheWindowEdgeForNegativeCameras) {
    // Column -20 at pixel offset 15 must start at x 1, so the window's first
    // pixel column (16) shows ground, not a gap.
    Stage = 1;
    // The window's top is 192 pixels, or 12 rows, above the camera's row 115, hence row 103.
    const int32_t camY = 16 * 115;  // rows 103..127, ground from row 108
    drawMapView(-1, camY, 0, 64, 38, 24);
    const int32_t row = 108;
    const int32_t y = 64 + 16 + 16 * (row - 103);
    const int32_t code = groundPattern(-20, row);
    ASSERT_GE(code, TILE_SURFACE);
    // The tile starts at x 1, so screen column 16 shows its last pixel column, 15.
    for (int32_t dy = 0; dy < 16; ++dy)
        EXPECT_EQ(screenPixel(16, y + dy), sheetPixel(3, code - 4, 15, dy)) << dy;
}

struct OutsideCase {
    int32_t stage;
    int32_t camX, camY;
    int32_t cellX, cellY;  // outside the 128 x 128 map
    bool ground;
};

std::ostream& operator<<(std::ostream& out, const OutsideCase& c) {
    return out << "stage " << c.stage << " camera " << c.camX << "," << c.camY << " cell " << c.cellX << ","
               << c.cellY << (c.ground ? ": ground" : ": empty");
}

class MapOutsideTest : public testing::ViewTest, public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(MapOutsideTest, GroundContinuesOnlyOnThePlanet) {
    const OutsideCase c = GetParam();
    Stage = c.stage;
    drawMapView(c.camX, c.camY, 0, 64, 38, 24);
    // Cell -3 with the camera at 0 lands at x 272, inside the window, so the cell is really in
    // view and not just cut off.
    const int32_t x = c.cellX * 16 - c.camX + 320;
    const int32_t y = c.cellY * 16 - c.camY + 272;
    if (c.ground) {
        const int32_t code = groundPattern(c.cellX, c.cellY);
        ASSERT_GE(code, TILE_GROUND);
        EXPECT_TRUE(spriteAt(x, y, 3, code - 4));
    } else {
        EXPECT_TRUE(areaBlank(x, y, x + 16, y + 16));
    }
}

// Two places appear twice with the same camera and cell, (64, 130) and (-3, 112), so the stage
// alone decides between ground and empty space there.
INSTANTIATE_TEST_SUITE_P(
    Cells, MapOutsideTest,
    ::testing::Values(OutsideCase{1, 1024, 2048, 64, 130, true},     // below the map
                      OutsideCase{1, 0, 1840, -3, 112, true},        // left, in the ground rows
                      OutsideCase{1, 2048, 1840, 130, 108, true},    // right, the surface row
                      OutsideCase{1, 0, 1600, -3, 107, false},       // left, above the ground
                      OutsideCase{3, 1024, 2048, 64, 130, false},    // space below a stage-3 map
                      OutsideCase{2, 0, 1840, -3, 112, false}), testing::CaseName());

TEST_F(MapViewTest, EveryTileCodeDrawsItsSprite) {
    struct Tile {
        uint8_t code;
        int32_t row, frame;
    };
    // The codes sit at the ends of ranges with different offsets: 4 to 11 use the code itself as
    // the frame, 12 to 15 the code - 12, 16 to 23 the code - 4, and 24 to 31 the code - 20.
    const Tile tiles[] = {{4, 1, 4},   {11, 1, 11}, {12, 1, 0},  {15, 1, 3},  {16, 3, 12}, {19, 3, 15},
                          {20, 3, 16}, {23, 3, 19}, {24, 3, 4},  {31, 3, 11}, {49, 1, 13}, {57, 4, 10},
                          {66, 4, 19}};
    // Over a coloured screen: map tiles are copied opaque, every pixel.
    for (const Tile& t : tiles) {
        plat::fill(GetDrawTarget(), 7);
        setCell(0, 0, t.code);
        drawMapView(0, 0, 0, 64, 38, 24);
        EXPECT_TRUE(spriteAt(320, 272, t.row, t.frame)) << int(t.code);
    }
    // A code without a sprite must leave the background alone, not paint it black; the cell's
    // diagonal is enough to show that.
    for (uint8_t code : {uint8_t{1}, uint8_t{32}, uint8_t{48}, uint8_t{56}, uint8_t{67}}) {
        plat::fill(GetDrawTarget(), 7);
        setCell(0, 0, code);
        drawMapView(0, 0, 0, 64, 38, 24);
        for (int32_t d = 0; d < 16; ++d) EXPECT_EQ(screenPixel(320 + d, 272 + d), 7) << int(code);
    }
}

// A window 18 tiles wide behind a 16-pixel frame covers 16 to 303. The outline runs from 15 to 303
// and from 79 to 463: its top and left lie on the frame, its bottom and right on the window's last
// pixels.
TEST_F(MapViewTest, SplitOutlinesLieOnFrameAndWindowEdges) {
    PlayerCount = 2;
    plat::fill(GetDrawTarget(), 7);
    drawViewFrame(320, 64, 18, 24, 1);
    drawViewFrame(0, 64, 18, 24, 1);
    for (auto [x, y] : {std::pair{15, 79}, {303, 79}, {15, 463}, {303, 463}, {160, 79}, {15, 300},
                        {335, 79}, {623, 79}, {335, 463}, {623, 463}, {500, 463}})
        EXPECT_EQ(screenPixel(x, y), 225) << x << "," << y;
    // The frame tiles around the outline and the window inside are untouched by it.
    EXPECT_EQ(screenPixel(14, 79), sheetPixel(3, 0, 14, 15));
    EXPECT_EQ(screenPixel(16, 80), 7);
    EXPECT_EQ(screenPixel(302, 462), 7);
    // Frame tiles start at y 64, so y 300 is 236 pixels down, which is row 12 of its tile.
    EXPECT_EQ(screenPixel(304, 300), sheetPixel(3, 0, 0, 12));
    EXPECT_EQ(screenPixel(320, 300), sheetPixel(3, 0, 0, 12));
    EXPECT_EQ(screenPixel(624, 464), sheetPixel(3, 0, 0, 0));
}

TEST_F(MapViewTest, OutlineOnlyForTwoPlayersInPlay) {
    // The outline needs two players, the play screen and the split flag together; each case takes
    // away one of the three.
    for (auto [players, screen, split] : {std::tuple{1, SCREEN_PLAY, 1}, {2, SCREEN_TITLE, 1}, {2, SCREEN_PLAY, 0}}) {
        PlayerCount = players;
        GameScreen = screen;
        plat::fill(GetDrawTarget(), 7);
        drawViewFrame(0, 64, 18, 24, split);
        EXPECT_EQ(screenPixel(15, 79), sheetPixel(3, 0, 15, 15));
        EXPECT_EQ(screenPixel(303, 463), 7);
    }
}

// The frame adds a tile on each side, so 38 x 24 becomes 40 x 26: the last column starts at 39 *
// 16 = 624 and the last row at 64 + 25 * 16 = 464.
TEST_F(MapViewTest, FrameRingCoversAroundTheWindow) {
    plat::fill(GetDrawTarget(), 7);
    drawViewFrame(0, 64, 38, 24, 0);
    for (int32_t i = 0; i <= 25; ++i) {
        EXPECT_TRUE(spriteAt(0, 64 + 16 * i, 3, 0)) << i;
        EXPECT_TRUE(spriteAt(624, 64 + 16 * i, 3, 0)) << i;
    }
    for (int32_t j = 0; j <= 39; ++j) {
        EXPECT_TRUE(spriteAt(16 * j, 64, 3, 0)) << j;
        EXPECT_TRUE(spriteAt(16 * j, 464, 3, 0)) << j;
    }
    EXPECT_EQ(screenPixel(16, 80), 7);
    EXPECT_EQ(screenPixel(623, 463), 7);
}

}  // namespace
}  // namespace vx
