/*
 * Draws the bar above a view, with its compass, and the radar, from the shared tables of ships,
 * enemies and map objects. Drawing a bar also moves state on: it calls checkShipLoss, steps the
 * blink counter and, through the compass it ends with, recounts enemiesAlive in stage 1. Leaving
 * out or repeating a bar therefore changes more than the picture. The radar only reads.
 */
#include "view/status_bar.h"

#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "core/game_status.h"
#include "display/drawing.h"
#include "world/stage_setup.h"
#include "world/tile_map.h"

namespace vx {

int32_t enemiesAlive = 0;
int32_t barBlink = 0;

namespace {

constexpr uint8_t kWhite = 255;
constexpr uint8_t kEnergyColour = 10;
constexpr uint8_t kInfestColour = 25;
constexpr uint8_t kPlayerColour[kMaxPlayers] = {29, 187};
constexpr int32_t kMeterFull = 1000;

// Five rows of a meter from x0, then its scale line underneath.
void drawMeter(int32_t x0, int32_t top, int32_t value, uint8_t colour) {
    // An eighth of the value is the length in pixels, so a full meter of 1000 gives 125, the
    // length of the scale line. Zero or negative values leave the scale alone.
    if (value > 0)
        for (int32_t y = top; y < top + 5; ++y) DrawLine(x0, y, x0 + (value >> 3), y, colour);
    DrawLine(x0, top + 7, x0 + 125, top + 7, kWhite);
}

void drawContinuePrompt(int32_t L, int32_t player) {
    // Each player has a pair of frames, 4 and 5 or 6 and 7; the six frames after them are the same
    // for both.
    const int32_t key = player == 0 ? 4 : 6;
    DrawSprite(L + 50, 260, 5, key);
    DrawSprite(L + 66, 260, 5, key + 1);
    for (int32_t i = 0; i < 6; ++i) DrawSprite(L + 80 + 16 * i, 260, 5, 8 + i);
}

void drawPartnerDot(int32_t L, int32_t player) {
    const int32_t other = 1 - player;
    // Both sizes are divisors below.
    if (mapWidth <= 0 || mapHeight <= 0) return;
    const PlayerShipRecord& own = PlayerShip[player];
    const PlayerShipRecord& them = PlayerShip[other];
    // Ships are placed in pixels and the map is measured in cells of 16, so a whole map's width
    // comes to 15 dots. On a map 100 cells wide a partner 800 pixels to the right gives 800 * 15 /
    // 100 = 120, shifted to 7. The player's own place is dot 8 of 16, so a partner much further
    // than half a map away is not shown.
    const int32_t dx = ((them.x - own.x) * 15 / mapWidth) >> 4;
    const int32_t dy = ((them.y - own.y) * 15 / mapHeight) >> 4;
    if (dx + 8 >= 0 && dx + 8 <= 15 && dy + 8 >= 0 && dy + 8 <= 15)
        PlotPixel(L + 216 + dx + 8, 16 + dy + 8, kPlayerColour[other]);
}

// The kinds that keep stage 1 from ending while any of them flies.
bool holdsStageOpen(int32_t kind) { return kind >= ENEMY_CARRIER && kind <= ENEMY_INVADER_3; }

}  // namespace

void drawStatusBar(int32_t x, int32_t w, int32_t player) {
    const int32_t L = x + 8 * w - 300;

    // Comes before lives, energy and infestation are read, so the bar shows whatever this call
    // changes.
    checkShipLoss(player);

    if ((Energy[player] < 0 || Infest[player] == kMeterFull) && Lives[player] >= 0)
        drawContinuePrompt(L, player);

    DrawSpriteOpaque(L, 0, 4, player == 0 ? 2 : 9);
    DrawSpriteOpaque(L + 17, 0, 0, 18);
    DrawNumber(L + 30, 0, Lives[player] < 0 ? 0 : Lives[player], 0, 0, 2);
    DrawNumber(L + 80, 0, Score[player], 0, 0, 6);
    // Scores count in tens.
    DrawSpriteOpaque(L + 176, 0, 0, 0);

    for (int32_t i = 0; i < 4; ++i) DrawSprite(L + 16 * i, 20, 5, i);
    for (int32_t i = 0; i < 3; ++i) DrawSprite(L + 12 + 16 * i, 38, 5, 17 + i);

    // Counts 0 to 30 and starts again; the warning colour shows from 16 to 30, nearly half the
    // time. All bars share the counter, so drawing two bars per picture doubles the pace.
    barBlink = barBlink < 30 ? barBlink + 1 : 0;
    const bool flash = barBlink > 15;

    int32_t infest = Infest[player];
    // Caps the copy for drawing, so the meter cannot outgrow its scale; Infest itself stays as it
    // is.
    if (infest > kMeterFull) infest = kMeterFull;
    drawMeter(L + 65, 45, infest, flash && infest > 750 ? kWhite : kInfestColour);
    const int32_t energy = Energy[player];
    drawMeter(L + 65, 25, energy, flash && energy < 250 ? kWhite : kEnergyColour);

    if (PlayerCount == 2 && ShipDown[1 - player] == 0) drawPartnerDot(L, player);

    drawCompass(x, w, player);
}

void drawCompass(int32_t x, int32_t w, int32_t player) {
    // This is L + 200 of the status bar, which puts the partner's dots, from L + 216 and row 16,
    // into the gap between the four arrows.
    const int32_t C = x + 8 * w - 100;
    const PlayerShipRecord& ship = PlayerShip[player];

    // One bit for each arrow to light: 1 left, 2 right, 4 up, 8 down. Each points the way to go,
    // so a ship too far right lights the left one.
    int32_t bits = 0;
    if (Stage == 1) {
        // The way back onto the planet; nothing points up there.
        if ((ship.x >> 4) > mapWidth) bits |= 1;
        if (ship.x < 0) bits |= 2;
        if (ship.y < 0) bits |= 8;
    } else {
        const MapObject* nearest = nullptr;
        int64_t best = 0;
        for (const MapObject& v : vrilloxTable) {
            if (v.live == 0) continue;
            // Objects are placed in cells, ships in pixels. The squares need 64 bits: 50000 pixels
            // squared is 2.5 billion, more than an int32_t holds.
            const int64_t dx = ship.x - 16 * static_cast<int64_t>(v.x);
            const int64_t dy = ship.y - 16 * static_cast<int64_t>(v.y);
            const int64_t d = dx * dx + dy * dy;
            if (!nearest || d < best) {
                nearest = &v;
                best = d;
            }
        }
        if (nearest) {
            const int32_t dx = ship.x - 16 * nearest->x;
            const int32_t dy = ship.y - 16 * nearest->y;
            // Within 75 pixels on an axis neither of its arrows lights. A ship 100 pixels right of
            // the target and 20 above it sees the left arrow alone.
            if (dx > 75) bits |= 1;
            if (dx < -75) bits |= 2;
            if (dy > 75) bits |= 4;
            if (dy < -75) bits |= 8;
        }
    }

    DrawSprite(C, 16, 0, bits & 1 ? 14 : 10);
    DrawSprite(C + 32, 16, 0, bits & 2 ? 15 : 11);
    DrawSprite(C + 16, 0, 0, bits & 4 ? 16 : 12);
    DrawSprite(C + 16, 32, 0, bits & 8 ? 17 : 13);

    if (Stage == 3) {
        DrawNumber(C + 8, 51, vrilloxCount >= 100 ? 99 : vrilloxCount, 0, 0, 2);
    } else if (Stage == 1) {
        // Held within 0 to 99 because the field has two digits and more invaders than the quota
        // may count as released.
        int32_t toCome = invaderQuota - invadersReleased;
        if (toCome < 0) toCome = 0;
        if (toCome > 99) toCome = 99;
        DrawNumber(C + 8, 51, toCome, 0, 0, 2);

        // Recounted from zero on each stage 1 compass, so it is as fresh as the last one drawn;
        // the other stages leave it untouched.
        enemiesAlive = 0;
        for (const Enemy& e : enemies)
            if (holdsStageOpen(e.kind)) ++enemiesAlive;
    }
}

void drawRadar() {
    const int32_t X0 = PlayerCount == 2 ? 280 : 430;
    // The radar is 64 pixels square. A map up to 64 cells is shown one pixel to a cell, a larger
    // one is shrunk to fit: at 128 cells the scale is 2, and a ship at pixel 1600, cell 100,
    // appears 50 pixels from the left edge.
    const double scaleX = mapWidth > 64 ? mapWidth / 64.0 : 1.0;
    const double scaleY = mapHeight > 64 ? mapHeight / 64.0 : 1.0;

    for (int32_t p = 0; p < PlayerCount && p < kMaxPlayers; ++p) {
        if (ShipDown[p] != 0) continue;
        const double fx = X0 + (PlayerShip[p].x >> 4) / scaleX;
        const double fy = (PlayerShip[p].y >> 4) / scaleY;
        // The cross reaches 3 pixels each way and the radar touches the top of the picture, so a
        // ship needs more than 3 pixels above it.
        if (fy > 3 && X0 < fx && fx < X0 + 64 && fy < 64) {
            const uint8_t colour = kPlayerColour[p];
            DrawLine(static_cast<int32_t>(fx - 3), static_cast<int32_t>(fy - 3), static_cast<int32_t>(fx + 3),
                     static_cast<int32_t>(fy + 3), colour);
            DrawLine(static_cast<int32_t>(fx - 3), static_cast<int32_t>(fy + 3), static_cast<int32_t>(fx + 3),
                     static_cast<int32_t>(fy - 3), colour);
        }
    }

    for (const Enemy& e : enemies) {
        if (e.kind <= 0) continue;
        uint8_t colour = 0;
        switch (e.kind) {
            case ENEMY_CARRIER: colour = 192; break;
            case ENEMY_SPIKER:
            case ENEMY_SPIKER_2:
            case ENEMY_SPIKER_3: colour = 197; break;
            case ENEMY_ORB: colour = 17; break;
            case ENEMY_INVADER:
            case ENEMY_INVADER_2:
            case ENEMY_INVADER_3: colour = 30; break;
            case ENEMY_LIFEBUG: colour = 254; break;
            // Continues the loop over the enemies, so kinds without a colour, such as splinters
            // and shrapnel, leave no dot.
            default: continue;
        }
        const double fx = X0 + (e.x >> 4) / scaleX;
        const double fy = (e.y >> 4) / scaleY;
        if (fy > 0 && X0 < fx && fx < X0 + 64 && fy < 64)
            PlotPixel(static_cast<int32_t>(fx), static_cast<int32_t>(fy), colour);
    }

    // The border comes last and covers dots that rounding down puts on its left or top line.
    DrawLine(X0, 0, X0 + 64, 0, kWhite);
    DrawLine(X0 + 64, 0, X0 + 64, 64, kWhite);
    DrawLine(X0, 64, X0 + 64, 64, kWhite);
    DrawLine(X0, 0, X0, 64, kWhite);
}

void resetStatusBarState() {
    enemiesAlive = 0;
    barBlink = 0;
}

}  // namespace vx
