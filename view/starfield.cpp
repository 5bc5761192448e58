#include "view/starfield.h"

#include <cstring>

#include "actors/player_ship.h"
#include "core/game_status.h"
#include "core/random.h"
#include "core/screen.h"
#include "display/display.h"

namespace vx {

Star starfield[kStarCount][kMaxPlayers];

namespace {

constexpr int32_t kSkyFine = 16000;

int32_t wrapSky(int32_t v) {
    if (v > kSkyFine) return v - kSkyFine;
    if (v < 0) return v + kSkyFine;
    return v;
}

}  // namespace

void initStarfield() {
    for (auto& record : starfield) {
        for (Star& star : record) {
            star.x = random(16000);
            star.y = random(16000);
            star.layer = random(2);
        }
    }
}

void drawStarfield(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t player, int32_t split) {
    // The maze has no sky; the pages always have one.
    if (Stage == 2 && GameScreen == SCREEN_PLAY) return;

    int32_t vx = PlayerShip[0].vx;
    int32_t vy = PlayerShip[0].vy;
    if (PlayerCount == 2) {
        if (split) {
            vx = PlayerShip[player].vx;
            vy = PlayerShip[player].vy;
        } else {
            vx += PlayerShip[1].vx;
            vy += PlayerShip[1].vy;
        }
    }

    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    plat::Surface* target = GetDrawTarget();
    plat::Result locked = plat::Result::Failed;
    if (target) {
        do {
            locked = plat::lock(target, &pixels, &pitch);
        } while (locked == plat::Result::StillDrawing);
    }
    // The window test keeps stars inside the screen for every view the game
    // uses; the surface bounds guard any other caller.
    const int32_t surfaceW = locked == plat::Result::Ok ? plat::surfaceWidth(target) : 0;
    const int32_t surfaceH = locked == plat::Result::Ok ? plat::surfaceHeight(target) : 0;
    const int32_t right = sx + 16 * w + 16;
    const int32_t bottom = sy + 16 * h + 16;

    for (auto& record : starfield) {
        Star& star = record[player];
        if (!Paused) {
            // Near stars drift at half the ship's speed, far ones at an eighth.
            const int32_t shift = star.layer + 1;
            star.x -= vx >> shift;
            star.y -= vy >> shift;
        }
        star.x = wrapSky(star.x);
        star.y = wrapSky(star.y);
        const int32_t px = star.x >> 4;
        const int32_t py = star.y >> 4;
        if (sx < px && px < right && sy < py && py < bottom && px < surfaceW && py < surfaceH && px >= 0 &&
            py >= 0)
            pixels[py * pitch + px] = 255;
    }

    if (locked == plat::Result::Ok) plat::unlock(target);
}

void resetStarfieldState() { std::memset(starfield, 0, sizeof starfield); }

}  // namespace vx
