/*
 * Draws the tiles of one view around the camera's point, and the border of tiles about its window.
 * Tile codes become sprites through a table built at compile time, so drawing a cell costs one
 * lookup. The tile layer runs over the border's right and bottom edges, so drawViewFrame has to
 * come after drawMapView.
 */
#include "view/map_view.h"

#include <array>

#include "core/game_status.h"
#include "core/screen.h"
#include "display/drawing.h"
#include "world/tile_map.h"

namespace vx {

namespace {

struct TileSprite {
    int8_t row;  // -1: the code has no sprite
    int8_t frame;
};

constexpr std::array<TileSprite, 256> makeTileSprites() {
    std::array<TileSprite, 256> t{};
    // Every code starts without a sprite; zeroed entries would name row 0, frame 0 instead. The
    // table has 256 entries, so each value of a one-byte cell is a valid index.
    for (auto& s : t) s = {-1, 0};
    for (int c = 0; c < 8; ++c) t[TILE_VRILLOX + c] = {1, static_cast<int8_t>(4 + c)};
    for (int c = 0; c < 4; ++c) {
        t[TILE_GROWTH + c] = {1, static_cast<int8_t>(c)};
        t[TILE_GROUND + c] = {3, static_cast<int8_t>(12 + c)};
        t[TILE_SURFACE + c] = {3, static_cast<int8_t>(16 + c)};
    }
    for (int c = 0; c < 8; ++c) t[TILE_TANK + c] = {3, static_cast<int8_t>(4 + c)};
    t[TILE_BLOCK] = {1, 13};
    for (int c = 0; c < 10; ++c) t[TILE_MINE + c] = {4, static_cast<int8_t>(10 + c)};
    return t;
}

constexpr std::array<TileSprite, 256> kTileSprites = makeTileSprites();

constexpr uint8_t kOutlineColour = 225;

}  // namespace

void drawMapView(int32_t camX, int32_t camY, int32_t sx, int32_t sy, int32_t w, int32_t h) {
    const int32_t ox = camX - 8 * w;
    const int32_t oy = camY - 8 * h;
    // The shift rounds down and the mask stays within 0 to 15, also left of the map: an ox of -5
    // gives column -1 and fx 11. Division would round to column 0 and break the scrolling at the
    // edge.
    const int32_t c0 = ox >> 4;
    const int32_t r0 = oy >> 4;
    const int32_t fx = ox & 15;
    const int32_t fy = oy & 15;
    // The planet ground goes on past the map's edges; other worlds end in space.
    const bool groundOutside = Stage == 1;

    // One row and one column more than the window holds, since a view shifted by part of a tile
    // shows pieces at both ends.
    for (int32_t i = 0; i <= h; ++i) {
        const int32_t row = r0 + i;
        // Without a map every cell counts as outside.
        const bool rowInside = row >= 0 && row < mapHeight && mapCells;
        const int32_t screenY = sy + 16 + 16 * i - fy;
        for (int32_t j = 0; j <= w; ++j) {
            const int32_t col = c0 + j;
            int32_t code = 0;
            if (rowInside && col >= 0 && col < mapWidth)
                code = mapCells[row * mapWidth + col];
            else if (groundOutside)
                code = groundPattern(col, row);
            const TileSprite s = kTileSprites[code];
            if (s.row >= 0) DrawSpriteOpaque(sx + 16 + 16 * j - fx, screenY, s.row, s.frame);
        }
    }
}

void drawViewFrame(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t split) {
    for (int32_t i = 0; i <= h + 1; ++i) {
        DrawSpriteOpaque(sx, sy + 16 * i, 3, 0);
        DrawSpriteOpaque(sx + 16 * (w + 1), sy + 16 * i, 3, 0);
    }
    for (int32_t j = 0; j <= w + 1; ++j) {
        DrawSpriteOpaque(sx + 16 * j, sy, 3, 0);
        DrawSpriteOpaque(sx + 16 * j, sy + 16 * (h + 1), 3, 0);
    }
    // Only a split game for two gets the outline. At left and top it covers the border's innermost
    // pixels, at right and bottom the window's own last ones.
    if (GameScreen == SCREEN_PLAY && PlayerCount == 2 && split == 1) {
        const int32_t left = sx + 15;
        const int32_t top = sy + 15;
        const int32_t right = sx + 16 * w + 15;
        const int32_t bottom = sy + 16 * h + 15;
        DrawLine(left, top, right, top, kOutlineColour);
        DrawLine(right, top, right, bottom, kOutlineColour);
        DrawLine(left, bottom, right, bottom, kOutlineColour);
        DrawLine(left, top, left, bottom, kOutlineColour);
    }
}

}  // namespace vx
