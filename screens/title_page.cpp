/*
 * Draws the title page and keeps a wave of enemies flying behind it. Each frame starts a new wave
 * if none is left, moves it, draws stars and actors, and puts the text on top. titleCycle chooses
 * between legend, fighter table and team table, while the menu stays on throughout. The wave lives
 * in the same enemies and PlayerShip[0] records that the actor code works on, so this page
 * overwrites them.
 */
#include "screens/title_page.h"

#include <cstring>

#include "actors/enemies.h"
#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "core/random.h"
#include "display/drawing.h"
#include "hiscore/hiscores.h"
#include "screens/page_text.h"
#include "view/actor_view.h"
#include "view/map_view.h"
#include "view/starfield.h"

namespace vx {

int32_t titleCycle = 0;
char titleOnlineLine[64] = {};

namespace {

// One legend row: y places both the sprite and its text, while row and frame pick the sprite.
struct LegendLine {
    int32_t y, row, frame;
    const char* text;
};
constexpr LegendLine kLegend[7] = {
    {100, 1, 9, ": Destroy the Vrillox!"},
    {130, 2, 17, ": Don't touch me!"},
    {160, 2, 3, ": Don't touch me!"},
    {190, 2, 10, ": Don't touch me!"},
    {220, 2, 1, ": Creates new Vrillox, if two meet."},
    {250, 4, 10, ": Don't touch me!"},
    {280, 4, 7, ": Bonuslife, catch me if you can!"},
};

constexpr const char* kMenu[6] = {
    "F1: Start one Player game", "F2: Start two Player game", "F3: Display options",
    "F4: Redefine Keys",         "F5: About Vrillox",         "F6: Quit Vrillox",
};

constexpr int32_t kWaveKinds[3] = {ENEMY_CARRIER, ENEMY_SPIKER, ENEMY_ORB};

// Expects an empty enemy table, as it fills slots from 0 without looking at them. One kind and one
// side are chosen for the whole wave.
void spawnWave() {
    const int32_t kind = kWaveKinds[random(2)];
    const int32_t side = random(3);
    PlayerShipRecord& target = PlayerShip[0];
    // The limit is drawn again on every pass, so the wave grows only while the draws allow it: a
    // third enemy needs random(6) + 1 above 2. This makes long waves rarer than a single draw
    // would.
    for (int32_t filled = 0; filled < kEnemyCount && filled < random(6) + 1; ++filled) {
        Enemy& e = enemies[filled];
        switch (side) {
            case 0:
                e.x = -48;
                e.y = random(480);
                // The target lies beyond the opposite edge, so the wave crosses the whole screen.
                // It is set again for each enemy, and the last one's values stay.
                target.x = 688;
                target.y = random(480);
                break;
            case 1:
                e.x = 688;
                e.y = random(480);
                target.x = -48;
                target.y = random(640);
                break;
            case 2:
                e.x = random(640);
                e.y = -48;
                target.x = random(640);
                target.y = 528;
                break;
            default:
                e.x = random(640);
                e.y = 528;
                target.x = random(640);
                target.y = -48;
                break;
        }
        // The fine position counts sixteenths of a pixel and must agree with x and y: -48 becomes
        // -768.
        e.fineX = e.x * 16;
        e.fineY = e.y * 16;
        e.kind = kind;
        e.vx = random(8) - 4;
        e.vy = random(8) - 4;
        e.owner = 0;
    }
}

void drawTable(const HiscoreTable& table, const char* heading, int32_t x, int32_t scoreX) {
    pageText(x, 110, heading);
    for (int32_t i = 0; i < 10; ++i) {
        const HiscoreEntry& entry = table.entries[i];
        // A name may fill its array without a closing NUL, so the length is bounded by the array's
        // size.
        pageText(x, 130 + 20 * i, entry.name, int32_t(strnlen(entry.name, sizeof entry.name)));
        char field[12];
        scoreField(entry.score, field);
        pageText(scoreX, 130 + 20 * i, field, 7);
    }
}

}  // namespace

void titlePageFrame() {
    PlayerShip[0].vx = 48;
    PlayerShip[0].vy = 0;
    drawStarfield(0, 0, 38, 28, 0, 0);

    if (titleCycle < 400)
        for (const LegendLine& l : kLegend) DrawSprite(120, l.y, l.row, l.frame);

    bool waveFlying = false;
    for (const Enemy& e : enemies) waveFlying = waveFlying || e.kind != 0;
    // A new wave waits until every slot has kind 0, which is what spawnWave relies on.
    if (!waveFlying) spawnWave();
    // A ship lost at the end of the last game must not keep the wave from
    // arriving at its target.
    ShipDown[0] = 0;
    updateEnemies();

    drawActors(320, 200, 0, 0, 38, 28);
    drawViewFrame(0, 0, 38, 28, 0);

    // The text pass is opened directly instead of through beginPage, whose backdrop would cover
    // the stars and actors already drawn; endPage still closes it.
    beginPageText(kPageFontHeight, kPageFontWidth, PageTextColour);
    titleCycle = titleCycle < 1200 ? titleCycle + 1 : 0;

    if (titleCycle >= 400 && titleCycle < 800) drawTable(fighterTable, "Top 10 Fighter:", 90, 430);
    if (titleCycle >= 800) drawTable(teamTable, "Top 10 Teams:", 50, 460);
    if (titleCycle < 400) {
        for (const LegendLine& l : kLegend) pageText(140, l.y, l.text);
        pageText(140, 310, "Bonuslife every 25000 points!");
    }
    // Only the first menu line can be replaced, and a NUL in the first byte keeps the usual one.
    pageText(180, 350, titleOnlineLine[0] ? titleOnlineLine : kMenu[0]);
    for (int32_t i = 1; i < 6; ++i) pageText(180, 350 + 20 * i, kMenu[i]);
    endPage();
}

void resetTitlePage() {
    titleCycle = 0;
    titleOnlineLine[0] = 0;
}

}  // namespace vx
