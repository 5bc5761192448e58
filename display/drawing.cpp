/*
 * Draws sprites, numbers, pixels and lines into whatever surface GetDrawTarget returns. Sprites
 * and digits are blits from SpriteSheet, with SpriteRowTable giving the place and size of each
 * frame, while pixels and lines lock the target and write palette indices into its memory. A lost
 * surface is restored on the sprite path only; when a lock fails, the pixel and line calls draw
 * nothing.
 */
#include "display/drawing.h"

#include "display/display.h"

namespace vx {

// Rows lie below one another in the sheet, so a changed height moves the rows after it: row 8
// starts at 8 * 16 = 128.
const SpriteRow SpriteRowTable[10] = {
    {16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16}, {32, 32}, {0, 0},
};

namespace {

constexpr int kRowCount = 10;

// Works in 64 bits so that a huge frame number or position cannot wrap round into a valid
// rectangle; out is untouched on false.
bool fitsRect(int64_t left, int64_t top, int64_t width, int64_t height, plat::Rect& out) {
    constexpr int64_t lo = INT32_MIN, hi = INT32_MAX;
    if (left < lo || top < lo || left + width > hi || top + height > hi) return false;
    out = {int32_t(left), int32_t(top), int32_t(left + width), int32_t(top + height)};
    return true;
}

bool drawFrame(int32_t x, int32_t y, int32_t row, int32_t frame, bool keyed) {
    // A row the table does not hold, like a frame past a row's end, draws nothing.
    if (row < 0 || row >= kRowCount) return true;
    const int64_t width = SpriteRowTable[row].width;
    const int64_t height = SpriteRowTable[row].height;
    int64_t top = 0;
    for (int32_t r = 0; r < row; ++r) top += SpriteRowTable[r].height;
    // Frames run from left to right: row 8, frame 2 is the source rectangle (64, 128) to (96,
    // 160).
    plat::Rect source{}, dest{};
    if (!fitsRect(int64_t(frame) * width, top, width, height, source) || !fitsRect(x, y, width, height, dest))
        return true;
    for (;;) {
        switch (plat::blit(GetDrawTarget(), dest, SpriteSheet, source, keyed)) {
        case plat::Result::StillDrawing:
            continue;
        case plat::Result::SurfaceLost:
            // The sprite itself is not drawn again after a restore; the answer only tells whether
            // the surfaces came back.
            return RestoreSurfaces() == plat::Result::Ok;
        default:
            return true;
        }
    }
}

// The draw target locked for pixel writes, retried while the device is busy.
bool lockTarget(uint8_t** pixels, int32_t* pitch) {
    plat::Result result;
    do {
        result = plat::lock(GetDrawTarget(), pixels, pitch);
    } while (result == plat::Result::StillDrawing);
    // The pointer and pitch count only on true, and the caller must then unlock the target.
    return result == plat::Result::Ok;
}

int32_t absolute(int32_t v) { return v < 0 ? -v : v; }

}  // namespace

bool DrawSprite(int32_t x, int32_t y, int32_t row, int32_t frame) { return drawFrame(x, y, row, frame, true); }

bool DrawSpriteOpaque(int32_t x, int32_t y, int32_t row, int32_t frame) { return drawFrame(x, y, row, frame, false); }

// Finds each digit by subtracting its place value and counting, and draws leading zeros. With
// value 42 and 3 digits, the hundreds count 0, the tens count 4 and 2 is left for the units, at x,
// x + 16 and x + 32.
bool DrawNumber(int32_t x, int32_t y, int32_t value, int32_t row, int32_t firstFrame, int32_t digits) {
    static constexpr int32_t kPlaces[6] = {100000, 10000, 1000, 100, 10, 1};
    if (digits < 1 || digits > 6) return true;  // no such place values
    const int32_t first = 6 - digits;
    for (int32_t i = first; i <= 4; ++i) {
        int32_t count = 0;
        while (value >= kPlaces[i]) {
            value -= kPlaces[i];
            ++count;
        }
        DrawSprite(x + 16 * (i - first), y, row, firstFrame + count);
    }
    return DrawSprite(x + 16 * (digits - 1), y, row, firstFrame + value);
}

// Pixels off the target are skipped rather than written past its memory.
void PlotPixel(int32_t x, int32_t y, uint8_t colour) {
    plat::Surface* target = GetDrawTarget();
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    if (!lockTarget(&pixels, &pitch)) return;
    if (x >= 0 && y >= 0 && x < plat::surfaceWidth(target) && y < plat::surfaceHeight(target))
        pixels[y * pitch + x] = colour;
    plat::unlock(target);
}

// Steps along the longer axis and lets an error term decide when to step the shorter one too. From
// (0, 0) to (5, 2) the error starts at 2 * 2 - 5 = -1, grows by 4 on a straight step and falls by
// 6 on a diagonal one, which plots (1, 0), (2, 1), (3, 1), (4, 2) and (5, 2) after the start.
void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
    plat::Surface* target = GetDrawTarget();
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    if (!lockTarget(&pixels, &pitch)) return;
    const int32_t w = plat::surfaceWidth(target), h = plat::surfaceHeight(target);
    const int32_t dx = x1 - x0, dy = y1 - y0;
    const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const int32_t ax = absolute(dx), ay = absolute(dy);
    int32_t x = x0, y = y0;
    // Must move together with y. It can lie outside the surface, which is why plot tests the
    // coordinates before using it.
    int32_t rowOffset = y * pitch;
    const int32_t rowStep = sy * pitch;
    auto plot = [&] {
        if (x >= 0 && y >= 0 && x < w && y < h) pixels[rowOffset + x] = colour;
    };
    plot();
    if (ax > ay) {
        int32_t error = 2 * ay - ax;
        const int32_t straight = 2 * ay, diagonal = 2 * (ay - ax);
        while (x != x1) {
            if (error > 0) {
                error += diagonal;
                y += sy;
                rowOffset += rowStep;
            } else {
                error += straight;
            }
            x += sx;
            plot();
        }
    } else {
        // Also takes lines at 45 degrees, where diagonal is 0 and the error stays positive, so
        // both axes move each step. A line of one point skips the loop.
        int32_t error = 2 * ax - ay;
        const int32_t straight = 2 * ax, diagonal = 2 * (ax - ay);
        while (y != y1) {
            if (error > 0) {
                error += diagonal;
                x += sx;
            } else {
                error += straight;
            }
            y += sy;
            rowOffset += rowStep;
            plot();
        }
    }
    plat::unlock(target);
}

}  // namespace vx
