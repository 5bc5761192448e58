/*
 * Walks the game's globals and reports the first value found outside its allowed range, as text
 * that names the place and the value. One Bounds object passes through the check functions in
 * turn, and its problem string is both the result and the flag that silences later findings. The
 * order of the checks therefore decides which fault is named when several exist. Enemies, shots,
 * effects and map objects count only while their kind or live field is not 0, so leftovers in free
 * slots are ignored.
 */
#include "frames/game_state_bounds.h"

#include <cstdint>
#include <cstdlib>

#include "actors/effects.h"
#include "actors/enemies.h"
#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "actors/shots.h"
#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/screen.h"
#include "screens/redefine_keys_page.h"
#include "screens/stage_pages.h"
#include "screens/title_page.h"
#include "frames/game_frame.h"
#include "view/starfield.h"
#include "view/status_bar.h"
#include "world/growth.h"
#include "world/stage_setup.h"
#include "world/tile_map.h"

namespace vx {

namespace {

// The largest world is 512 cells, 2^17 fine. Ships stop at 2^26 fine however
// long they thrust; enemies home on them at bounded speeds, shots and effects
// live a few dozen frames. 2^27 fine is beyond all of that, and keeps every
// sum and product the game forms from positions (pixel * 16 back to fine,
// pixel distances * 15 for the radar, fine + velocity) inside 32 bits.
constexpr int64_t kFineLimit = int64_t{1} << 27;
// Sixteen fine units make a pixel, so this is 2^23, or 8388608 pixels.
constexpr int64_t kPixelLimit = kFineLimit >> 4;
// Far above any speed the rules give, and small enough that a position plus
// a speed cannot overflow.
constexpr int64_t kSpeedLimit = int64_t{1} << 20;
// Counters, timers and scores: no game comes near, and one more step cannot
// overflow.
constexpr int64_t kCountLimit = int64_t{1} << 30;
// Rounds multiply the world's searches and quotas.
constexpr int64_t kLastRound = 1000;
// In cells. The upper side limit also keeps the cell count at 512 * 512 = 262144 or less.
constexpr int32_t kSmallestWidth = 64, kSmallestHeight = 128, kLargestSide = 512;
constexpr int32_t kSky = 16000;  // the starfield's extent, in fine units

// Everything from TILE_VRILLOX through TILE_TANK + 7 passes as one run, so this depends on the
// order of the tile codes. The ten mine codes match the phases 0 to 9 accepted for mineTable.
bool legalTile(uint8_t c) {
    return c == TILE_EMPTY || (c >= TILE_VRILLOX && c <= TILE_TANK + 7) || c == TILE_BLOCK ||
           (c >= TILE_MINE && c <= TILE_MINE + 9);
}

// Where a value lives: a global, a record of a table, a field of either.
struct Where {
    const char* name;
    // Negative means no subscript; text() then leaves the brackets out.
    int index = -1;
    const char* field = nullptr;
    int set = -1;  // the starfield's second index
};

// Both subscripts come before the field, although set is the last member: {"starfield", 3, "x", 1}
// becomes "starfield[3][1].x", and {"Lives", 0} becomes "Lives[0]".
std::string text(const Where& w) {
    std::string s = w.name;
    for (const int i : {w.index, w.set})
        if (i >= 0) s.append("[").append(std::to_string(i)).append("]");
    if (w.field) s.append(".").append(w.field);
    return s;
}

// Keeps the first value out of its bounds; the words are made only for it,
// as the soak runs this after every frame.
class Bounds {
public:
    // Both ends are legal. Values arrive widened to 64 bits, so no comparison here can overflow.
    void range(const Where& w, int64_t v, int64_t low, int64_t high) {
        if (problem.empty() && (v < low || v > high))
            problem = text(w) + " is " + std::to_string(v) + ", not " + std::to_string(low) + " to " +
                      std::to_string(high);
    }
    // Allows negative values as far as positive ones; it guards only against overflow.
    void count(const Where& w, int64_t v) { range(w, v, -kCountLimit, kCountLimit); }
    // Unlike range, the limit itself is already out. The caller picks the limit to suit the unit:
    // kFineLimit for fine positions, kPixelLimit for pixels.
    void position(const Where& w, int64_t x, int64_t y, int64_t limit) {
        if (problem.empty() && (std::llabs(x) >= limit || std::llabs(y) >= limit))
            problem = text(w) + " at (" + std::to_string(x) + ", " + std::to_string(y) + ") beyond +-" +
                      std::to_string(limit);
    }
    // Each axis is tested by itself, and exactly kSpeedLimit still passes.
    void speed(const Where& w, int64_t vx, int64_t vy) {
        if (problem.empty() && (std::llabs(vx) > kSpeedLimit || std::llabs(vy) > kSpeedLimit))
            problem = text(w) + " moves at (" + std::to_string(vx) + ", " + std::to_string(vy) + ")";
    }
    // The caller decides what is legal; the number is passed only for the message.
    void kind(const Where& w, int32_t kind, bool legal) {
        if (problem.empty() && !legal) problem = text(w) + " has kind " + std::to_string(kind);
    }
    // The caller builds the words before the call, so call this only once a fault is known, not on
    // the path that runs every frame.
    void say(const std::string& what) {
        if (problem.empty()) problem = what;
    }
    std::string problem;
};

// Without a map the size must be 0 x 0 and the screen must not be play. With one, the size is
// judged before any cell is read, because the length of the scan comes from it.
void checkMap(Bounds& b) {
    if (mapCells == nullptr) {
        if (GameScreen == SCREEN_PLAY) b.say("play without a map");
        if (mapWidth != 0 || mapHeight != 0) b.say("no map, but a size of " + std::to_string(mapWidth) + " x " + std::to_string(mapHeight));
        return;
    }
    if (mapWidth < kSmallestWidth || mapWidth > kLargestSide || mapHeight < kSmallestHeight ||
        mapHeight > kLargestSide) {
        b.say("map of " + std::to_string(mapWidth) + " x " + std::to_string(mapHeight) + " cells");
        return;
    }
    const size_t cells = size_t(mapWidth) * size_t(mapHeight);
    // One pass without branches first: it runs every frame.
    bool bad = false;
    for (size_t i = 0; i < cells; ++i) bad |= !legalTile(mapCells[i]);
    if (!bad) return;
    // Reached only when some cell is bad: a second, slower pass finds the first one.
    for (size_t i = 0; i < cells; ++i)
        if (!legalTile(mapCells[i])) {
            // Cells are stored row by row, so in a map 64 wide index 130 is cell (2, 2).
            b.say("cell (" + std::to_string(i % size_t(mapWidth)) + ", " + std::to_string(i / size_t(mapWidth)) +
                  ") holds tile code " + std::to_string(mapCells[i]));
            return;
        }
}

// live is the one nonzero mark this table's records may carry, and lastPhase the highest legal
// phase. At most one fault is reported for a record, and the loop stops at the first. Positions
// are judged only while a map exists.
void checkMapObjects(Bounds& b, const char* name, const MapObject* table, int32_t live, int32_t lastPhase) {
    for (int i = 0; i < kMapObjectCount && b.problem.empty(); ++i) {
        const MapObject& o = table[i];
        if (o.live == 0) continue;
        if (o.live != live) b.say(text({name, i}) + " has live " + std::to_string(o.live));
        else if (o.phase < 0 || o.phase > lastPhase) b.say(text({name, i}) + " has phase " + std::to_string(o.phase));
        else if (mapCells != nullptr && !insideMap(o.x, o.y))
            b.say(text({name, i}) + " lies outside the map at (" + std::to_string(o.x) + ", " + std::to_string(o.y) +
                  ")");
    }
}

// Recounts the table, because the counter is kept apart from it. A record with any nonzero live
// counts here; whether that mark is the right one is left to checkMapObjects.
void checkVrilloxCount(Bounds& b) {
    int32_t live = 0;
    for (const MapObject& v : vrilloxTable)
        if (v.live != 0) ++live;
    if (live != vrilloxCount)
        b.say("vrilloxCount is " + std::to_string(vrilloxCount) + " with " + std::to_string(live) +
              " live Vrillox records");
}

void checkStatus(Bounds& b) {
    b.range({"PlayerCount"}, PlayerCount, 1, 2);
    b.range({"Stage"}, Stage, 0, 3);
    // 0 is accepted too, although startNewGame begins at 1.
    b.range({"Round"}, Round, 0, kLastRound);
    // These get no range of their own, only the wide limit that keeps another step from
    // overflowing.
    for (const auto& [name, value] : {std::pair<const char*, int32_t>{"invaderQuota", invaderQuota},
                                      {"invadersReleased", invadersReleased}, {"ItemSeedTimer", ItemSeedTimer},
                                      {"SpawnTimer", SpawnTimer}, {"PauseBlink", PauseBlink},
                                      {"vrilloxTimer", vrilloxTimer}, {"tankTimer", tankTimer}, {"mineTimer", mineTimer},
                                      {"enemyTick", enemyTick}, {"effectTick", effectTick},
                                      {"enemiesAlive", enemiesAlive}, {"barBlink", barBlink}, {"titleCycle", titleCycle},
                                      {"introTimer", introTimer}, {"clearedTimer", clearedTimer},
                                      {"clearedLines", clearedLines}})
        b.count({name}, value);
    b.range({"keysDefined"}, keysDefined, 0, 9);
    // The caret and the text after it stay inside the 64-byte buffers.
    b.range({"NameEditor", -1, "cursor"}, NameEditor.cursor, 0, 62);
    // The -1 stands for no subscript, giving "NameEditor.maxLength". A length of 63 leaves one
    // byte of the 64 for the NUL.
    b.range({"NameEditor", -1, "maxLength"}, NameEditor.maxLength, 0, 63);
    for (int p = 0; p < kMaxPlayers; ++p) {
        // -1 is a legal number of lives, one below having no spare ship.
        b.range({"Lives", p}, Lives[p], -1, kCountLimit);
        b.range({"Score", p}, Score[p], 0, kCountLimit);
        b.range({"BonusThreshold", p}, BonusThreshold[p], 0, kCountLimit);
        b.range({"ShotsFired", p}, ShotsFired[p], 0, kCountLimit);
        b.range({"ShotsHit", p}, ShotsHit[p], 0, kCountLimit);
        // Per-player values that may run below zero, unlike the scores and shot counts above.
        for (const auto& [name, value] :
             {std::pair<const char*, int32_t>{"Energy", Energy[p]}, {"Infest", Infest[p]}, {"fireLatch", fireLatch[p]},
              {"fireRepeat", fireRepeat[p]}, {"stopLatch", stopLatch[p]}, {"thrustTick", thrustTick[p]},
              {"energyTick", energyTick[p]}, {"infestTick", infestTick[p]}})
            b.count({name, p}, value);
    }
}

void checkActors(Bounds& b) {
    for (int p = 0; p < kMaxPlayers; ++p) {
        const PlayerShipRecord& ship = PlayerShip[p];
        // The fine and the pixel position are separate fields, so each is checked against the
        // limit of its own unit.
        b.position({"PlayerShip", p}, ship.fineX, ship.fineY, kFineLimit);
        b.position({"PlayerShip", p, "x and y"}, ship.x, ship.y, kPixelLimit);
        b.speed({"PlayerShip", p}, ship.vx, ship.vy);
        // Both 0 and 360 are accepted.
        b.range({"PlayerShip", p, "heading"}, ship.heading, 0, 360);
        b.range({"PlayerShip", p, "dirX"}, ship.dirX, -64, 64);
        b.range({"PlayerShip", p, "dirY"}, ship.dirY, -64, 64);
        b.position({"PlayerShip", p, "step"}, ship.stepX, ship.stepY, kPixelLimit);
    }
    for (int i = 0; i < kEnemyCount; ++i) {
        const Enemy& e = enemies[i];
        // A free slot may hold anything in its other fields.
        if (e.kind == 0) continue;
        b.kind({"enemies", i}, e.kind, isEnemyKind(e.kind));
        b.position({"enemies", i}, e.fineX, e.fineY, kFineLimit);
        b.position({"enemies", i, "x and y"}, e.x, e.y, kPixelLimit);
        b.speed({"enemies", i}, e.vx, e.vy);
        b.count({"enemies", i, "steerTimer"}, e.steerTimer);
        b.range({"enemies", i, "param"}, e.param, -kFineLimit, kFineLimit);
    }
    // These entries carry no free mark, so all eight are checked.
    for (int i = 0; i < 8; ++i) b.position({"carrierTargets", i}, carrierTargets[i].x, carrierTargets[i].y, kPixelLimit);
    for (int i = 0; i < kShotCount; ++i) {
        const Shot& shot = shots[i];
        if (shot.kind == 0) continue;
        b.kind({"shots", i}, shot.kind, shot.kind == SHOT_PLAYER);
        b.position({"shots", i}, shot.x, shot.y, kPixelLimit);
        b.speed({"shots", i}, shot.vx, shot.vy);
        b.count({"shots", i, "age"}, shot.age);
        // The owner is a player number, used for a table of two.
        b.range({"shots", i, "owner"}, shot.owner, 0, 1);
    }
    for (int i = 0; i < kEffectCount; ++i) {
        const Effect& e = effects[i];
        if (e.kind == 0) continue;
        b.kind({"effects", i}, e.kind, e.kind == EFFECT_SPARK || e.kind == EFFECT_BLAST);
        b.position({"effects", i}, e.x, e.y, kPixelLimit);
        b.speed({"effects", i}, e.vx, e.vy);
        b.count({"effects", i, "life"}, e.life);
        b.count({"effects", i, "frame"}, e.frame);
    }
    // Both star sets are checked, even in a game for one player.
    for (int i = 0; i < kStarCount; ++i)
        for (int set = 0; set < kMaxPlayers; ++set) {
            const Star& star = starfield[i][set];
            b.range({"starfield", i, "x", set}, star.x, 0, kSky);
            b.range({"starfield", i, "y", set}, star.y, 0, kSky);
            b.range({"starfield", i, "layer", set}, star.layer, 0, 2);
        }
}

}  // namespace

// Every check is called even after a fault, but the first message stands: with a wrong
// vrilloxCount and an illegal tile together, the count is reported.
std::string gameStateOutOfBounds() {
    Bounds b;
    checkVrilloxCount(b);
    checkMap(b);
    checkMapObjects(b, "vrilloxTable", vrilloxTable, LIVE_VRILLOX, 7);
    checkMapObjects(b, "tankTable", tankTable, LIVE_TANK, 7);
    checkMapObjects(b, "mineTable", mineTable, LIVE_MINE, 9);
    checkStatus(b);
    checkActors(b);
    return b.problem;
}

}  // namespace vx
