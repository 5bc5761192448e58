// What a snapshot holds. Every writable global of the game is either a region
// below or a NotState entry with its reason, and resetAllState (reset.cpp)
// puts every region back: tests/frames/game_state_test.cpp checks both against
// the globals the game library really has.
//
// Frame pacing is not game state: FrameDelay, FrameMark, FrameElapsed and the
// clock decide when a frame runs, never what it does, and no game rule reads
// them. A frame run again from a snapshot runs under the pacing of now.
#include "frames/game_state.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>
#include <type_traits>

#include "actors/effects.h"
#include "actors/enemies.h"
#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "actors/shots.h"
#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/random.h"
#include "core/screen.h"
#include "hiscore/hiscores.h"
#include "screens/game_over_page.h"
#include "screens/redefine_keys_page.h"
#include "screens/stage_pages.h"
#include "screens/title_page.h"
#include "frames/game_frame.h"
#include "sound/sound_effects.h"
#include "view/starfield.h"
#include "view/status_bar.h"
#include "world/growth.h"
#include "world/stage_setup.h"
#include "world/tile_map.h"

namespace vx {

namespace {

// Plain bytes without padding, so that equal values mean equal snapshots.
template <typename T>
constexpr StateRegion region(const char* name, T& global) {
    static_assert(std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>);
    return {name, &global, sizeof(T), std::is_array_v<T> ? std::extent_v<T> : 1};
}
#define VX_STATE(global) region(#global, global)

constexpr StateRegion kRegions[] = {
    // game status, options, generator, screen
    VX_STATE(PlayerCount), VX_STATE(Round), VX_STATE(Stage), VX_STATE(BonusThreshold), VX_STATE(Lives),
    VX_STATE(Score), VX_STATE(ShotsFired), VX_STATE(ShotsHit), VX_STATE(Paused), VX_STATE(splitScreenMode),
    VX_STATE(generatorState), VX_STATE(GameScreen),
    // input tables and the name editor
    VX_STATE(KeyBindings), VX_STATE(ActionHeld), VX_STATE(FunctionKeyHeld), VX_STATE(LastKeyDown),
    VX_STATE(JoystickState), VX_STATE(NameEditor),
    // the frame of play
    VX_STATE(ItemSeedTimer), VX_STATE(SpawnTimer), VX_STATE(PauseBlink),
    // the settings the effects play with (the pages set them)
    VX_STATE(EffectFrequency), VX_STATE(EffectVolume),
    // the world; mapWidth and mapHeight size the map bytes at the end
    VX_STATE(mapWidth), VX_STATE(mapHeight), VX_STATE(vrilloxTable), VX_STATE(tankTable), VX_STATE(mineTable),
    VX_STATE(vrilloxCount), VX_STATE(invaderQuota), VX_STATE(invadersReleased), VX_STATE(shotLifetime),
    VX_STATE(vrilloxTimer), VX_STATE(tankTimer), VX_STATE(mineTimer),
    // ships, shots, enemies, effects
    VX_STATE(PlayerShip), VX_STATE(Energy), VX_STATE(Infest), VX_STATE(ShipDown), VX_STATE(fireLatch),
    VX_STATE(fireRepeat), VX_STATE(stopLatch), VX_STATE(thrustTick), VX_STATE(energyTick), VX_STATE(infestTick),
    VX_STATE(shots), VX_STATE(enemies), VX_STATE(carrierTargets), VX_STATE(enemyTick), VX_STATE(effects),
    VX_STATE(effectTick),
    // views and pages
    VX_STATE(starfield), VX_STATE(enemiesAlive), VX_STATE(barBlink), VX_STATE(titleCycle), VX_STATE(introTimer),
    VX_STATE(clearedStep), VX_STATE(clearedTimer), VX_STATE(clearedLines), VX_STATE(gameOverStep),
    VX_STATE(keysDefined), VX_STATE(previousKey),
    // the hiscore tables the pages show and the game-over page fills
    VX_STATE(fighterTable), VX_STATE(teamTable),
};
#undef VX_STATE

constexpr NotState kNotState[] = {
    {"FrameDelay", "frame pacing: when a frame runs, not what it does"},
    {"FrameMark", "frame pacing"},
    {"FrameElapsed", "frame pacing"},
    {"quitting", "the program's end: the devices are released and no frame runs again, which no snapshot undoes"},
    {"primarySurface", "a handle of the display, an output device"},
    {"backBuffer", "a handle of the display; the picture it holds is output, drawn afresh by every frame"},
    {"SpriteSheet", "a handle of the display, loaded once at the start"},
    {"drawTarget", "a handle of the display"},
    {"displayCreated", "whether the display handles are held"},
    {"test_seams::SoundDevice", "whether the sound device is open, an output device"},
    {"test_seams::SoundEffects", "handles of the sound device's buffers"},
    {"frameOutputs", "what a frame does outside the game (sounds, the end, the hiscore file) and whether it happens "
                     "now: output, which no frame reads back; empty between frames"},
    {"onlineSession", "the online session: the link, both machines' input, the recording; it conducts the frames"},
    {"rollbackFrames", "snapshots and input of the recent frames of an online game, kept to run them again"},
    {"watchingSession", "a watcher's link to the server and the frames it passed on; it conducts the frames"},
    {"onlineWindow", "what the pages of online play show, and the frame hash log: drawn around the game, never in it"},
    {"titleOnlineLine", "online, the words this machine's title shows of the other machine: drawn, never read back, "
                        "and each machine's own"},
    {"LastFrameInput", "what came in before the last frame: input, which no frame reads back"},
    {"hiscoreFile", "what the load found on the disk, which no snapshot rolls back; it only decides how a save "
                    "treats the file there"},
    {"GameRecorder", "the recordings of the games played: output, which no frame reads back"},
    {"mapCells", "the address of the map block; the snapshot holds its bytes after the regions"},
    {"test_seams::tileMapAllocationFails", "a switch of the tests, never set by the game"},
    {"spreadStack", "scratch of one growth cascade, written before it is read"},
    {"mazeColumns", "scratch of the maze build, which rewrites it before reading it; no frame reads it later"},
    {"mazeRows", "scratch of the maze build"},
    {"mazeGrid", "scratch of the maze build"},
    {"mazePath", "scratch of the maze build"},
    {"mazeHead", "scratch of the maze build"},
    {"mazeWalks", "how many walks the last maze build took, for the tests"},
    {"mazeStartRow", "the ships' start rows, which the stage build copies into the ships at once"},
};

constexpr size_t sumOfSizes() {
    size_t total = 0;
    for (const StateRegion& r : kRegions) total += r.size;
    return total;
}
constexpr size_t kFixedSize = sumOfSizes();

// By name: a sanitizer build cannot compare addresses at compile time.
constexpr size_t offsetOf(std::string_view name) {
    size_t offset = 0;
    for (const StateRegion& r : kRegions) {
        if (r.name == name) return offset;
        offset += r.size;
    }
    return kFixedSize;
}
constexpr size_t kWidthOffset = offsetOf("mapWidth");
constexpr size_t kHeightOffset = offsetOf("mapHeight");
static_assert(kWidthOffset < kFixedSize && kHeightOffset < kFixedSize);

size_t mapBytes() { return mapCells ? size_t(mapWidth) * size_t(mapHeight) : 0; }

int32_t savedInt(const uint8_t* bytes, size_t offset) {
    int32_t value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

}  // namespace

std::span<const StateRegion> stateRegions() { return kRegions; }
std::span<const NotState> notStateGlobals() { return kNotState; }

size_t gameStateSize() { return kFixedSize + mapBytes(); }

void saveGameState(uint8_t* out) {
    for (const StateRegion& r : kRegions) {
        std::memcpy(out, r.address, r.size);
        out += r.size;
    }
    if (const size_t cells = mapBytes()) std::memcpy(out, mapCells, cells);
}

void saveGameState(std::vector<uint8_t>& out) {
    out.resize(gameStateSize());
    saveGameState(out.data());
}

bool restoreGameState(const uint8_t* bytes, size_t size) {
    if (size < kFixedSize) return false;
    const int32_t width = savedInt(bytes, kWidthOffset);
    const int32_t height = savedInt(bytes, kHeightOffset);
    if (width < 0 || height < 0) return false;
    const size_t cells = size_t(width) * size_t(height);
    if (size - kFixedSize != cells) return false;
    // A snapshot of another stage needs a map of its size; allocate before
    // anything changes, so that a refusal leaves the game as it was.
    if (cells != mapBytes()) {
        uint8_t* block = nullptr;
        if (cells > 0) {
            if (!test_seams::tileMapAllocationFails) block = new (std::nothrow) uint8_t[cells];
            if (!block) return false;
        }
        delete[] mapCells;
        mapCells = block;
    }
    for (const StateRegion& r : kRegions) {
        std::memcpy(r.address, bytes, r.size);
        bytes += r.size;
    }
    if (cells > 0) std::memcpy(mapCells, bytes, cells);
    return true;
}

std::string firstStateDifference(const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize) {
    std::string where;
    const auto sizes = [&] {
        where = "the snapshot size (";
        where.append(std::to_string(aSize)).append(" and ").append(std::to_string(bSize)).append(" bytes)");
        return where;
    };
    // Snapshots too short for the regions are still compared as far as they reach.
    const size_t regionBytes = std::min({aSize, bSize, kFixedSize});
    if (aSize != bSize && regionBytes < kFixedSize) return sizes();
    size_t offset = 0;
    for (const StateRegion& r : kRegions) {
        if (offset >= regionBytes) break;
        if (std::memcmp(a + offset, b + offset, std::min(r.size, regionBytes - offset)) != 0) {
            size_t at = 0;
            while (a[offset + at] == b[offset + at]) ++at;
            const size_t element = r.size / r.count;
            where = r.name;
            if (r.count > 1) where.append("[").append(std::to_string(at / element)).append("]");
            if (element > sizeof(int32_t)) where.append(", byte ").append(std::to_string(at % element));
            return where;
        }
        offset += r.size;
    }
    if (aSize != bSize) return sizes();
    if (aSize <= kFixedSize || std::memcmp(a + kFixedSize, b + kFixedSize, aSize - kFixedSize) == 0) return where;
    const size_t width = size_t(savedInt(a, kWidthOffset));
    size_t cell = 0;
    while (a[kFixedSize + cell] == b[kFixedSize + cell]) ++cell;
    // Map bytes behind a width of 0 come from no snapshot, but are named all the same.
    if (width == 0) return "mapCells, byte " + std::to_string(cell);
    where = "mapCells[";
    where.append(std::to_string(cell % width)).append(", ").append(std::to_string(cell / width)).append("]");
    return where;
}

}  // namespace vx
