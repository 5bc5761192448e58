/*
 * Draws the moving things of one view, reading the game's tables without changing them. Every
 * world position is shifted by the same offset, tested against the view's bounds and then drawn as
 * a sprite. Ships come first, then shots, enemies and effects, so a later group covers an earlier
 * one where they overlap.
 */
#include "view/actor_view.h"

#include "actors/effects.h"
#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "actors/shots.h"
#include "core/game_status.h"
#include "core/screen.h"
#include "display/drawing.h"

namespace vx {

namespace {

struct ViewPlacement {
    int32_t ox, oy;  // world pixel to screen
    int32_t left, top, right, bottom;  // strict bounds of a sprite's top-left corner
    bool visible(int32_t X, int32_t Y) const { return left < X && X < right && top < Y && Y < bottom; }
};

constexpr uint8_t kHeadingColour = 255;

void drawShip(const ViewPlacement& v, int32_t p, int32_t sx, int32_t sy, int32_t w, int32_t h) {
    const PlayerShipRecord& ship = PlayerShip[p];
    const int32_t X = ship.x + v.ox;
    const int32_t Y = ship.y + v.oy;
    if (!v.visible(X, Y)) return;
    DrawSprite(X, Y, 4, p == 0 ? 0 : 8);
    // The heading line starts 8 pixels into the sprite, its middle, and reaches an eighth of the
    // direction vector: a dirX of 80 gives 10 pixels.
    const int32_t x0 = X + 8;
    const int32_t y0 = Y + 8;
    const int32_t x1 = x0 + (ship.dirX >> 3);
    const int32_t y1 = y0 + (ship.dirY >> 3);
    if (x0 > sx - 8 && x1 < sx + 16 * w + 8 && y0 > sy - 8 && y1 < sy + 16 * h + 8) {
        // Two pixels thick: the line, then shifted left, up, and both.
        DrawLine(x0, y0, x1, y1, kHeadingColour);
        DrawLine(x0 - 1, y0, x1 - 1, y1, kHeadingColour);
        DrawLine(x0, y0 - 1, x1, y1 - 1, kHeadingColour);
        DrawLine(x0 - 1, y0 - 1, x1 - 1, y1 - 1, kHeadingColour);
    }
}

void drawEnemy(int32_t X, int32_t Y, const Enemy& e) {
    switch (e.kind) {
        case ENEMY_CARRIER: DrawSprite(X, Y, 2, 1); break;
        case ENEMY_SPIKER: DrawSprite(X, Y, 2, 2); break;
        case ENEMY_SPIKER_2: DrawSprite(X, Y, 2, 3); break;
        case ENEMY_SPIKER_3: DrawSprite(X, Y, 2, 4); break;
        case ENEMY_SPLINTER: DrawSprite(X, Y, 2, 5); break;
        case ENEMY_ORB: DrawSprite(X, Y, 2, 10); break;
        case ENEMY_SHRAPNEL: DrawSprite(X, Y, 2, 18); break;
        case ENEMY_INVADER: DrawSprite(X, Y, 2, 15); break;
        case ENEMY_INVADER_2: DrawSprite(X, Y, 2, 16); break;
        case ENEMY_INVADER_3: DrawSprite(X, Y, 2, 17); break;
        case ENEMY_LIFEBUG: {
            // Timer values 0 to 31 step through frames 4 to 7, eight values each; from 32 on frame
            // 3 stays. A timer of 17 gives phase 2, frame 6.
            const int32_t phase = e.steerTimer >> 3;
            DrawSprite(X, Y, 4, phase < 4 ? 4 + phase : 3);
            break;
        }
        default: break;
    }
}

}  // namespace

void drawActors(int32_t camX, int32_t camY, int32_t sx, int32_t sy, int32_t w, int32_t h) {
    // The camera's point lands in the middle of the window, inside a frame 16 pixels wide: with sx
    // 0, w 20 and camX 500, ox is -324 and world x 500 falls on 176, which is 8 * 20 + 16. The
    // strict bounds still let a 16-pixel sprite through when a single column of it is inside.
    const ViewPlacement v{sx - camX + 8 * w + 16, sy - camY + 8 * h + 16, sx, sy, sx + 16 * w + 16,
                          sy + 16 * h + 16};

    if (GameScreen == SCREEN_PLAY)
        for (int32_t p = 0; p < PlayerCount && p < kMaxPlayers; ++p)
            if (Lives[p] >= 0 && ShipDown[p] == 0) drawShip(v, p, sx, sy, w, h);

    for (const Shot& s : shots) {
        if (s.kind != SHOT_PLAYER) continue;
        const int32_t X = s.x + v.ox;
        const int32_t Y = s.y + v.oy;
        if (v.visible(X, Y)) DrawSprite(X, Y, 4, 1);
    }

    for (const Enemy& e : enemies) {
        if (e.kind == 0) continue;
        const int32_t X = e.x + v.ox;
        const int32_t Y = e.y + v.oy;
        if (v.visible(X, Y)) drawEnemy(X, Y, e);
    }

    for (const Effect& f : effects) {
        if (f.kind <= 0) continue;
        const int32_t X = f.x + v.ox;
        const int32_t Y = f.y + v.oy;
        if (!v.visible(X, Y)) continue;
        // The frame number is added to a base in the same sprite row the enemies use: sparks have
        // 6 to 9 before the orb's 10, blasts 11 to 14 before the invader's 15.
        if (f.kind == EFFECT_SPARK)
            DrawSprite(X, Y, 2, 6 + f.frame);
        else if (f.kind == EFFECT_BLAST)
            DrawSprite(X, Y, 2, 11 + f.frame);
    }
}

}  // namespace vx
