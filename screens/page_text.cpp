/*
 * Supplies what the full-screen pages share: starfield, text, title logo and fixed-width number
 * fields. beginPage draws the background and opens text output on the draw target; pageText and
 * highlightText calls go between it and endPage, which closes the text and then draws the logo
 * straight into the surface's pixels.
 */
#include "screens/page_text.h"

#include <charconv>
#include <cstring>

#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "display/display.h"
#include "platform/platform.h"
#include "view/starfield.h"

namespace vx {

namespace {

constexpr uint8_t kLogoColour = 255;

void setColour(TextColour c) { plat::setTextColour(c.red, c.green, c.blue); }

// Retries without a pause while the surface is still drawing; any other failure goes back to the
// caller.
plat::Result lockWhole(plat::Surface* surface, uint8_t** pixels, int32_t* pitch) {
    plat::Result r;
    while ((r = plat::lock(surface, pixels, pitch)) == plat::Result::StillDrawing) {
    }
    return r;
}

}  // namespace

void beginPageText(int32_t height, int32_t width, TextColour colour) {
    plat::beginText(GetDrawTarget(), height, width);
    setColour(colour);
}

void endPageText() { plat::endText(); }

void pageText(int32_t x, int32_t y, const char* text, int32_t count) { plat::textOut(x, y, text, count); }

void pageText(int32_t x, int32_t y, const char* text) { plat::textOut(x, y, text, int(std::strlen(text))); }

void highlightText(int32_t x, int32_t y, const char* text, int32_t count) {
    setColour(HighlightColour);
    plat::textOut(x, y, text, count);
    setColour(PageTextColour);
}

void drawTitleLogo() {
    plat::Surface* target = GetDrawTarget();
    if (!target || !SpriteSheet) return;
    uint8_t* dst = nullptr;
    int32_t dstPitch = 0;
    if (lockWhole(target, &dst, &dstPitch) != plat::Result::Ok) return;
    uint8_t* src = nullptr;
    int32_t srcPitch = 0;
    if (lockWhole(SpriteSheet, &src, &srcPitch) != plat::Result::Ok) {
        plat::unlock(target);
        return;
    }
    const int w = plat::surfaceWidth(target), h = plat::surfaceHeight(target);
    for (int v = 112; v < 128; ++v)
        for (int u = 0; u < 240; ++u) {
            if (src[v * srcPitch + u] == 0) continue;
            // Doubles the position but writes one dot per source pixel, so gaps stay between the
            // dots. u 0, v 112 lands at 64, 54 and u 239, v 127 at 542, 84.
            const int x = 64 + 2 * u, y = 2 * v - 170;
            if (x > 0 && x < w && y > 0 && y < h) dst[y * dstPitch + x] = kLogoColour;
        }
    plat::unlock(SpriteSheet);
    plat::unlock(target);
}

// Right-aligns the digits in six places and puts a 0 in the seventh: "1234" becomes "0012340",
// "1234567" becomes "2345670". Draw the result with a count, as digits of longer values can remain
// after the seventh.
void padScoreField(char text[12]) {
    const int n = int(strnlen(text, 12));
    if (n > 6) {
        // Seven digits and more: the last six, as a field of six can hold.
        std::memmove(text, text + n - 6, 6);
    } else {
        // Goes from the right end, so no digit is overwritten before it has moved.
        for (int i = 0; i <= 6; ++i) text[6 - i] = n - i >= 0 ? text[n - i] : '0';
    }
    text[6] = '0';
}

void scoreField(int32_t value, char field[12]) {
    std::memset(field, 0, 12);
    // to_chars writes no terminator; the zeroed buffer supplies it, with the last byte held back.
    std::to_chars(field, field + 11, value);
    padScoreField(field);
}

// Changes game state as well as the picture: the first ship's velocity is overwritten and, with
// clearEnemies, every enemy's kind becomes 0.
void beginPage(bool clearEnemies) {
    if (clearEnemies)
        for (Enemy& e : enemies) e.kind = 0;
    PlayerShip[0].vx = 48;
    PlayerShip[0].vy = 0;
    drawStarfield(0, 0, 38, 28, 0, 0);
    beginPageText(kPageFontHeight, kPageFontWidth, PageTextColour);
}

void endPage() {
    endPageText();
    drawTitleLogo();
}

}  // namespace vx
