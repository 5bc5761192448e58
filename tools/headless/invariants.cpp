#include "tools/headless/invariants.h"

#include <cstdint>
#include <cstdlib>

#include "actors/effects.h"
#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "actors/shots.h"
#include "hiscore/hiscores.h"
#include "world/tile_map.h"

namespace vx {

namespace {

// The largest world is 512 cells, 2^17 fine. Ships stop at 2^26 fine however
// long they thrust; enemies home on them at bounded speeds, shots and effects
// live a few dozen frames. 2^27 fine is beyond all of that, and keeps every
// sum and product the game forms from positions (pixel * 16 back to fine,
// pixel distances * 15 for the radar, fine + velocity) inside 32 bits.
constexpr int64_t kFineLimit = int64_t{1} << 27;
constexpr int64_t kPixelLimit = kFineLimit >> 4;
constexpr int32_t kLargestSide = 512;

bool sortedAtStart[2] = {true, true};

bool legalTile(uint8_t c) {
    return c == TILE_EMPTY || (c >= TILE_VRILLOX && c <= TILE_TANK + 7) || c == TILE_BLOCK ||
           (c >= TILE_MINE && c <= TILE_MINE + 9);
}

bool sorted(const HiscoreTable& table) {
    for (int i = 1; i < 10; ++i)
        if (table.entries[i].score > table.entries[i - 1].score) return false;
    return true;
}

std::string at(const char* table, int index) { return std::string(table) + "[" + std::to_string(index) + "]"; }

std::string checkMap() {
    if (mapCells == nullptr) return {};
    if (mapWidth < 1 || mapWidth > kLargestSide || mapHeight < 1 || mapHeight > kLargestSide)
        return "map of " + std::to_string(mapWidth) + " x " + std::to_string(mapHeight) + " cells";
    const size_t cells = size_t(mapWidth) * size_t(mapHeight);
    // One pass without branches first: it runs every frame.
    bool bad = false;
    for (size_t i = 0; i < cells; ++i) bad |= !legalTile(mapCells[i]);
    if (!bad) return {};
    for (size_t i = 0; i < cells; ++i)
        if (!legalTile(mapCells[i]))
            return "cell (" + std::to_string(i % size_t(mapWidth)) + ", " + std::to_string(i / size_t(mapWidth)) +
                   ") holds tile code " + std::to_string(mapCells[i]);
    return {};
}

std::string checkMapObjects(const char* name, const MapObject* table, int32_t live, int32_t lastPhase) {
    for (int i = 0; i < kMapObjectCount; ++i) {
        const MapObject& o = table[i];
        if (o.live == 0) continue;
        if (o.live != live) return at(name, i) + " has live " + std::to_string(o.live);
        if (o.phase < 0 || o.phase > lastPhase) return at(name, i) + " has phase " + std::to_string(o.phase);
        if (mapCells != nullptr && !insideMap(o.x, o.y))
            return at(name, i) + " lies outside the map at (" + std::to_string(o.x) + ", " + std::to_string(o.y) + ")";
    }
    return {};
}

std::string checkVrilloxCount() {
    int32_t live = 0;
    for (const MapObject& v : vrilloxTable)
        if (v.live != 0) ++live;
    if (live == vrilloxCount) return {};
    return "vrilloxCount is " + std::to_string(vrilloxCount) + " with " + std::to_string(live) + " live Vrillox records";
}

std::string checkPosition(const std::string& who, int64_t x, int64_t y, int64_t limit) {
    if (std::llabs(x) < limit && std::llabs(y) < limit) return {};
    return who + " at (" + std::to_string(x) + ", " + std::to_string(y) + ") beyond +-" + std::to_string(limit);
}

std::string checkActors() {
    for (int p = 0; p < 2; ++p) {
        const std::string s = checkPosition(at("PlayerShip", p), PlayerShip[p].fineX, PlayerShip[p].fineY, kFineLimit);
        if (!s.empty()) return s;
    }
    for (int i = 0; i < kEnemyCount; ++i) {
        const Enemy& e = enemies[i];
        if (e.kind == 0) continue;
        if (!isEnemyKind(e.kind)) return at("enemies", i) + " has kind " + std::to_string(e.kind);
        const std::string s = checkPosition(at("enemies", i), e.fineX, e.fineY, kFineLimit);
        if (!s.empty()) return s;
    }
    for (int i = 0; i < kShotCount; ++i) {
        const Shot& shot = shots[i];
        if (shot.kind == 0) continue;
        if (shot.kind != SHOT_PLAYER) return at("shots", i) + " has kind " + std::to_string(shot.kind);
        const std::string s = checkPosition(at("shots", i), shot.x, shot.y, kPixelLimit);
        if (!s.empty()) return s;
    }
    for (int i = 0; i < kEffectCount; ++i) {
        const Effect& e = effects[i];
        if (e.kind == 0) continue;
        if (e.kind != EFFECT_SPARK && e.kind != EFFECT_BLAST)
            return at("effects", i) + " has kind " + std::to_string(e.kind);
        const std::string s = checkPosition(at("effects", i), e.x, e.y, kPixelLimit);
        if (!s.empty()) return s;
    }
    return {};
}

std::string checkHiscores() {
    const HiscoreTable* tables[2] = {&fighterTable, &teamTable};
    const char* names[2] = {"fighterTable", "teamTable"};
    for (int t = 0; t < 2; ++t)
        if (sortedAtStart[t] && !sorted(*tables[t])) return std::string(names[t]) + " is no longer sorted";
    return {};
}

}  // namespace

void noteInvariantStart() {
    sortedAtStart[0] = sorted(fighterTable);
    sortedAtStart[1] = sorted(teamTable);
}

std::string invariantViolation() {
    for (const std::string& problem :
         {checkVrilloxCount(), checkMap(), checkMapObjects("vrilloxTable", vrilloxTable, LIVE_VRILLOX, 7),
          checkMapObjects("tankTable", tankTable, LIVE_TANK, 7), checkMapObjects("mineTable", mineTable, LIVE_MINE, 9),
          checkActors(), checkHiscores()})
        if (!problem.empty()) return problem;
    return {};
}

}  // namespace vx
