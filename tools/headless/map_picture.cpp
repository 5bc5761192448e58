/*
 * Starts a game, builds one stage and renders its map through the game's own view, one screenful
 * at a time. Each chunk is drawn to the shared draw target, locked, shrunk into an RGB buffer and
 * unlocked before the next is drawn. The game's global state is replaced along the way and not
 * restored.
 */
#include "tools/headless/map_picture.h"

#include <vector>

#include "core/game_status.h"
#include "display/display.h"
#include "display/palette.h"
#include "platform/platform.h"
#include "frames/new_game.h"
#include "frames/stage_build.h"
#include "view/map_view.h"
#include "world/tile_map.h"

namespace vx {

namespace {

constexpr int32_t kScale = 4;           // picture pixels per cell
constexpr int32_t kCellPixels = 16;     // sprite pixels per cell
constexpr int32_t kBlock = kCellPixels / kScale;
// One map view call with its origin at the screen corner draws 39 x 25 whole
// cells, the first at (16, 16).
constexpr int32_t kViewCells = 38;
constexpr int32_t kViewRows = 24;
constexpr int32_t kChunkColumns = kViewCells + 1;
constexpr int32_t kChunkRows = kViewRows + 1;

}  // namespace

bool writeMapPicture(int32_t stage, int32_t round, int32_t players, const char* path) {
    startNewGame(players);
    // Assigned after startNewGame, so these are the values standing when setupStage reads the
    // globals.
    Stage = stage;
    Round = round;
    setupStage();
    plat::Surface* target = GetDrawTarget();
    if (mapCells == nullptr || target == nullptr) return false;

    plat::PaletteEntry palette[256];
    gamePalette(palette);
    const int32_t width = mapWidth * kScale;
    const int32_t height = mapHeight * kScale;
    // The cast comes first so that the whole product is computed in size_t.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);

    // The map view draws the cells exactly as play shows them; the picture
    // averages each 4 x 4 block of their pixels.
    for (int32_t r0 = 0; r0 < mapHeight; r0 += kChunkRows) {
        for (int32_t c0 = 0; c0 < mapWidth; c0 += kChunkColumns) {
            ClearDrawTarget();
            // The first two arguments are the view's centre in map pixels: half of 38 cells is
            // 304, so the chunk at column 39 is centred on 624 + 304 = 928.
            drawMapView(16 * c0 + 8 * kViewCells, 16 * r0 + 8 * kViewRows, 0, 0, kViewCells, kViewRows);
            uint8_t* pixels = nullptr;
            int32_t pitch = 0;
            if (plat::lock(target, &pixels, &pitch) != plat::Result::Ok) return false;
            // The last chunk may overhang the map: at width 100, chunks start at 0, 39 and 78, and
            // the last copies 22 columns.
            for (int32_t i = 0; i < kChunkRows && r0 + i < mapHeight; ++i) {
                for (int32_t j = 0; j < kChunkColumns && c0 + j < mapWidth; ++j) {
                    for (int32_t py = 0; py < kScale; ++py) {
                        for (int32_t px = 0; px < kScale; ++px) {
                            uint32_t sum[3] = {0, 0, 0};
                            for (int32_t dy = 0; dy < kBlock; ++dy) {
                                // Skips the 16 pixel border, then whole cells, then blocks: i = 1,
                                // py = 2, dy = 3 gives row 16 + 16 + 8 + 3 = 43.
                                const uint8_t* row = pixels + (16 + 16 * i + kBlock * py + dy) * pitch;
                                for (int32_t dx = 0; dx < kBlock; ++dx) {
                                    // Palette indices cannot be averaged meaningfully, so each is
                                    // turned into its colour before summing.
                                    const plat::PaletteEntry& c = palette[row[16 + 16 * j + kBlock * px + dx]];
                                    sum[0] += c.red;
                                    sum[1] += c.green;
                                    sum[2] += c.blue;
                                }
                            }
                            const size_t x = static_cast<size_t>((c0 + j) * kScale + px);
                            const size_t y = static_cast<size_t>((r0 + i) * kScale + py);
                            uint8_t* out = &rgb[(y * width + x) * 3];
                            for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(sum[k] / (kBlock * kBlock));
                        }
                    }
                }
            }
            plat::unlock(target);
        }
    }
    ClearDrawTarget();
    return plat::writePng(path, width, height, rgb.data());
}

}  // namespace vx
