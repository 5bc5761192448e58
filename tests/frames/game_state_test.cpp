/*
 * Checks that saving, restoring and resetting the game state cover the whole of it. A snapshot is
 * one run of bytes: the regions of stateRegions() in list order, then the tile map, one byte per
 * cell. The first test compares that list with the library's symbol table, so a new global cannot
 * be left out silently. The others save, change the globals or play on, restore, and let
 * firstStateDifference or difference() name the first byte that differs, an empty string meaning
 * equal.
 */
#include "frames/game_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/random.h"
#include "core/screen.h"
#include "hiscore/hiscores.h"
#include "platform/headless.h"
#include "platform/headless_sound.h"
#include "frames/frame_loop.h"
#include "frames/game_frame.h"
#include "shell/reset.h"
#include "sound/sound_effects.h"
#include "tests/frames/test_support.h"
#include "view/starfield.h"
#include "world/tile_map.h"

namespace vx {
namespace {

// The writable data objects of the game library, from its symbol table:
// demangled name to size. Read-only data (.rodata, .data.rel.ro) cannot be
// state; symbols the compiler makes for itself start with "DW.ref." or "__".
std::map<std::string, size_t> writableGlobals() {
    std::map<std::string, size_t> globals;
    const std::string command = std::string(VRILLOX_OBJDUMP) + " -t -C " + VRILLOX_GAME_LIBRARY;
    // A pipe that cannot be opened gives an empty map, which the caller's first assertion turns
    // into a failure.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return globals;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        // VALUE FLAGS SECTION<tab>SIZE NAME, the flags being 7 columns wide.
        const size_t tab = text.find('\t');
        // The value takes 16 columns and a space, so the flags fill columns 17 to 23 and the
        // section name starts at 25. The last flag is O for a data object, which drops functions
        // and section symbols. The length test comes first because compare throws when its start
        // lies beyond the end of the text.
        if (tab == std::string::npos || text.size() < 26 || text.compare(23, 2, "O ") != 0) continue;
        const std::string section = text.substr(25, tab - 25);
        // .data.rel.ro also begins with .data, so it has to be excluded by name.
        const bool writable = (section.rfind(".data", 0) == 0 && section.rfind(".data.rel.ro", 0) != 0) ||
                              section.rfind(".bss", 0) == 0;
        if (!writable) continue;
        const size_t space = text.find(' ', tab + 1);
        std::string name = text.substr(space + 1);
        // objdump puts the visibility between size and name. Left in, it would keep the name from
        // matching any list entry.
        if (name.rfind(".hidden ", 0) == 0) name.erase(0, 8);
        if (name.rfind("DW.ref.", 0) == 0 || name.rfind("__", 0) == 0) continue;
        globals[name] = std::stoul(text.substr(tab + 1, space - tab - 1), nullptr, 16);
    }
    pclose(pipe);
    return globals;
}

TEST(GameStateList, EveryWritableGlobalIsInTheSnapshotOrListedWithItsReason) {
    const std::map<std::string, size_t> globals = writableGlobals();
    // With no symbols read, the loop over globals below would pass without checking anything. One
    // name known to exist stops the test early with a clear message.
    ASSERT_TRUE(globals.count("vx::PlayerShip")) << "the symbol table of " << VRILLOX_GAME_LIBRARY << " was not read";
    std::map<std::string, size_t> regions;
    for (const StateRegion& r : stateRegions()) {
        EXPECT_TRUE(regions.emplace(std::string("vx::") + r.name, r.size).second) << r.name << " listed twice";
        EXPECT_GT(r.count, 0u) << r.name;
        // A region is count elements of equal size, so a remainder would mean that the two figures
        // do not belong to the same array.
        EXPECT_EQ(r.size % r.count, 0u) << r.name;
    }
    std::set<std::string> notState;
    for (const NotState& n : notStateGlobals()) {
        EXPECT_TRUE(notState.insert(std::string("vx::") + n.name).second) << n.name << " listed twice";
        EXPECT_STRNE(n.reason, "") << n.name;
        EXPECT_FALSE(regions.count(std::string("vx::") + n.name)) << n.name << " is in both lists";
    }
    for (const auto& [name, size] : globals) {
        if (regions.count(name)) {
            EXPECT_EQ(regions[name], size) << name << ": the snapshot copies another size than the object has";
        } else {
            EXPECT_TRUE(notState.count(name))
                << name << " (" << size << " bytes) is neither in the snapshot nor in the list of what is not "
                << "state (frames/game_state.cpp); a global in an anonymous namespace or a function must become "
                << "a declared global first";
        }
    }
    // No entry outlives its global.
    for (const auto& [name, size] : regions) EXPECT_TRUE(globals.count(name)) << name << " is not in the library";
    // An entry left behind after its global was renamed or removed fails here, so both lists have
    // to change together with the globals.
    for (const std::string& name : notState) EXPECT_TRUE(globals.count(name)) << name << " is not in the library";
}

// Every byte of every region set to a value no reset gives.
void scribbleEveryRegion() {
    for (const StateRegion& r : stateRegions()) std::memset(r.address, 0xA5, r.size);
}

TEST(GameStateList, TheResetPutsBackEveryRegion) {
    plat::headless::reset();
    resetAllState();
    std::vector<uint8_t> fresh;
    saveGameState(fresh);
    // Without this, a region the reset forgets would still hold its values from the first reset,
    // and the two snapshots would agree anyway.
    scribbleEveryRegion();
    resetAllState();
    std::vector<uint8_t> again;
    saveGameState(again);
    EXPECT_EQ(firstStateDifference(fresh.data(), fresh.size(), again.data(), again.size()), "");
    plat::headless::reset();
}

class GameStateTest : public testing::FrameTest {};

TEST_F(GameStateTest, TheSizeIsTheRegionsAndTheMapCells) {
    size_t regions = 0;
    for (const StateRegion& r : stateRegions()) regions += r.size;
    EXPECT_EQ(gameStateSize(), regions);  // no map yet
    buildStage(3, 3, 2);
    ASSERT_EQ(mapWidth, 512);
    ASSERT_EQ(mapHeight, 512);
    // Stage setup 3, 3, 2 gives 512 x 512 cells, so the map adds 262144 bytes to the regions.
    EXPECT_EQ(gameStateSize(), regions + 512u * 512u);
    EXPECT_EQ(snapshot().size(), gameStateSize());
}

TEST_F(GameStateTest, ARestoredSnapshotPlaysOnAsTheOriginalDid) {
    buildStage(3, 1, 1);
    ActionHeld[ACTION_THRUST][0] = 1;
    ActionHeld[ACTION_FIRE][0] = 1;
    // Growth and enemies draw from the generator while the ship flies.
    SpawnTimer = 490;
    // Running some frames first puts the saved state in the middle of play instead of at a freshly
    // built stage.
    for (int i = 0; i < 40; ++i) RunFrame();
    const std::vector<uint8_t> start = snapshot();
    for (int i = 0; i < 200; ++i) RunFrame();
    const std::vector<uint8_t> after = snapshot();
    // If 200 frames changed nothing, the comparisons below would prove nothing.
    ASSERT_NE(difference(start, after), "");
    ASSERT_TRUE(restoreGameState(start.data(), start.size()));
    // Compared before playing on, so that a bad restore is told apart from state that only shows
    // its effect in later frames.
    EXPECT_EQ(difference(snapshot(), start), "");
    for (int i = 0; i < 200; ++i) RunFrame();
    // Any state that steers the game but is missing from the snapshot, such as a random generator
    // or a timer, would make the second run drift from the first.
    EXPECT_EQ(difference(snapshot(), after), "");
}

TEST_F(GameStateTest, RestoringAcrossAStageChangeGivesTheMapItsSavedSize) {
    buildStage(1, 1, 1);
    ASSERT_EQ(mapWidth, 64);
    ASSERT_EQ(mapHeight, 128);
    const std::vector<uint8_t> small = snapshot();
    // The cells are copied out because building the next stage replaces the map that mapCells
    // points to.
    const std::vector<uint8_t> smallMap(mapCells, mapCells + 64 * 128);
    buildStage(3, 3, 1);
    ASSERT_EQ(mapWidth, 512);
    const std::vector<uint8_t> large = snapshot();

    ASSERT_TRUE(restoreGameState(small.data(), small.size()));
    EXPECT_EQ(mapWidth, 64);
    EXPECT_EQ(mapHeight, 128);
    EXPECT_EQ(Stage, 1);
    EXPECT_EQ(std::vector<uint8_t>(mapCells, mapCells + 64 * 128), smallMap);
    EXPECT_EQ(difference(snapshot(), small), "");

    ASSERT_TRUE(restoreGameState(large.data(), large.size()));
    EXPECT_EQ(mapWidth, 512);
    EXPECT_EQ(Stage, 3);
    EXPECT_EQ(difference(snapshot(), large), "");

    // Back to the title, where no map is held at all.
    freeTileMap();
    const std::vector<uint8_t> none = snapshot();
    // The large map is put back first, so that the snapshot without a map has one to remove.
    ASSERT_TRUE(restoreGameState(large.data(), large.size()));
    ASSERT_TRUE(restoreGameState(none.data(), none.size()));
    EXPECT_EQ(mapCells, nullptr);
    EXPECT_EQ(mapWidth, 0);
}

TEST_F(GameStateTest, AWrongSizeOrAFailedAllocationIsRefusedAndChangesNothing) {
    buildStage(1, 1, 1);
    const std::vector<uint8_t> saved = snapshot();
    buildStage(3, 1, 1);  // 256 x 256
    const std::vector<uint8_t> now = snapshot();
    std::vector<uint8_t> longer = saved;
    longer.push_back(0);
    // -64 x -128 multiplies to the size the bytes hold, and must still be refused.
    std::vector<uint8_t> negative = saved;
    // The map of this stage is 64 x 128, so taking off 8192 bytes leaves the size of the regions
    // alone.
    const size_t fixed = saved.size() - 64 * 128;
    size_t widthAt = 0;
    for (const StateRegion& r : stateRegions()) {
        if (r.address == &mapWidth) break;
        // Regions lie in the snapshot in list order, so the sizes of those before mapWidth add up
        // to its offset.
        widthAt += r.size;
    }
    const int32_t minus[2] = {-64, -128};
    // Eight bytes go in at once, which relies on mapHeight following mapWidth directly in the
    // region list.
    std::memcpy(negative.data() + widthAt, minus, sizeof minus);

    struct Case {
        const char* what;
        const uint8_t* bytes;
        size_t size;
    };
    for (const Case c : {Case{"one byte short", saved.data(), saved.size() - 1},
                         Case{"one byte long", longer.data(), longer.size()},
                         Case{"the regions without the map", saved.data(), fixed},
                         Case{"nothing", saved.data(), 0}, Case{"negative map sizes", negative.data(), negative.size()}}) {
        EXPECT_FALSE(restoreGameState(c.bytes, c.size)) << c.what;
        // The comparison is with the 256 x 256 stage built last, so a refusal that had already
        // copied some regions would show up here.
        EXPECT_EQ(difference(snapshot(), now), "") << c.what;
    }
    test_seams::tileMapAllocationFails = true;
    EXPECT_FALSE(restoreGameState(saved.data(), saved.size()));
    test_seams::tileMapAllocationFails = false;
    EXPECT_EQ(difference(snapshot(), now), "");
    // The same bytes are accepted once allocation works again, which shows that the failed
    // allocation alone caused the refusal above.
    EXPECT_TRUE(restoreGameState(saved.data(), saved.size()));
}

TEST_F(GameStateTest, TheFirstDifferenceNamesItsRegionIndexAndByte) {
    buildStage(1, 1, 1);
    const std::vector<uint8_t> base = snapshot();
    EXPECT_EQ(difference(base, base), "");

    // Restores the base before each change, so that a difference comes from that change alone and
    // not from an earlier one.
    const auto changed = [&](auto change) {
        EXPECT_TRUE(restoreGameState(base.data(), base.size()));
        change();
        return difference(base, snapshot());
    };
    // kind is the seventh field of an enemy: bytes 24..27.
    EXPECT_EQ(changed([] { enemies[17].kind ^= 1; }), "enemies[17], byte 24");
    // An element that is a single number is named by its index alone, while records and rows also
    // get the byte within them.
    EXPECT_EQ(changed([] { Lives[1] += 1; }), "Lives[1]");
    EXPECT_EQ(changed([] { Stage = 2; }), "Stage");
    EXPECT_EQ(changed([] { seedRandom(randomState() + 1); }), "generatorState");
    EXPECT_EQ(changed([] { KeyBindings[3][1] = 0; }), "KeyBindings[3], byte 4");
    // The first of two changes counts.
    EXPECT_EQ(changed([] {
                  starfield[5][1].y += 1;
                  fighterTable.entries[0].score += 1;
              }),
              "starfield[5], byte 16");
    // Cell 2 * 64 + 3 = 131 lies in row 2, column 3 of a map 64 wide, and the name gives the
    // column first.
    EXPECT_EQ(changed([] { mapCells[2 * 64 + 3] ^= 1; }), "mapCells[3, 2]");
    ASSERT_TRUE(restoreGameState(base.data(), base.size()));
    const std::vector<uint8_t> shorter(base.begin(), base.end() - 1);
    EXPECT_EQ(difference(base, shorter), "the snapshot size (" + std::to_string(base.size()) + " and " +
                                             std::to_string(shorter.size()) + " bytes)");
}

TEST_F(GameStateTest, SnapshotsShorterThanTheRegionsAreComparedAsFarAsTheyReach) {
    const std::vector<uint8_t> title = snapshot();  // no map: the regions alone
    const auto offsetOf = [](const void* global) {
        size_t offset = 0;
        for (const StateRegion& r : stateRegions()) {
            if (r.address == global) break;
            offset += r.size;
        }
        // The offset is where the region starts in a snapshot, which lets the cases below cut and
        // change bytes at chosen places.
        return offset;
    };
    const size_t lives = offsetOf(&Lives);
    const size_t pads = offsetOf(&JoystickState);
    // No case is longer than the title snapshot, so this index fails the test c.changed < c.size
    // and no byte is flipped.
    const size_t unchanged = title.size();
    struct Case {
        const char* what;
        size_t size, changed;
        const char* difference;
    };
    // Lives holds two int32_t, JoystickState two 16-byte records.
    const Case cases[] = {
        {"nothing", 0, unchanged, ""},
        {"the same bytes", lives + 8, unchanged, ""},
        {"the first byte", 1, 0, "PlayerCount"},
        {"player two's lives", lives + 8, lives + 4, "Lives[1]"},
        {"cut inside player two's lives", lives + 5, lives + 4, "Lives[1]"},
        {"cut inside the second pad", pads + 18, pads + 17, "JoystickState[1], byte 1"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> a(title.begin(), title.begin() + std::ptrdiff_t(c.size));
        std::vector<uint8_t> b = a;
        // Example: pads + 17 is 16 + 1 bytes into JoystickState, so it falls in record 1 at byte
        // 1, although the cut at pads + 18 leaves only two bytes of that record.
        if (c.changed < c.size) b[c.changed] ^= 1;
        EXPECT_EQ(difference(a, b), c.difference) << c.what;
    }
    const std::vector<uint8_t> shorter(title.begin(), title.begin() + std::ptrdiff_t(lives));
    // The shorter snapshot equals the start of the longer one, so only the sizes are left to
    // report.
    EXPECT_EQ(difference(shorter, title), "the snapshot size (" + std::to_string(lives) + " and " +
                                              std::to_string(title.size()) + " bytes)");
    // Map bytes behind a width of 0: still compared, and named by their place.
    std::vector<uint8_t> a = title, b = title;
    a.insert(a.end(), {7, 7, 7});
    b.insert(b.end(), {7, 7, 8});
    // With a width of 0 there is no row or column to work out, so the third map byte is named by
    // its plain index, 2.
    EXPECT_EQ(difference(a, b), "mapCells, byte 2");
}

TEST_F(GameStateTest, RestoringTouchesNeitherThePictureNorTheSound) {
    RunFrame();  // the title's reset starts its looping sound and the first picture is shown
    RunFrame();
    const std::vector<uint8_t> title = snapshot();
    buildStage(1, 1, 1);
    const uint8_t* shown = nullptr;
    plat::PaletteEntry palette[256];
    ASSERT_TRUE(plat::headless::presentedFrame(&shown, palette));
    // The picture is copied before the restore, so the later comparison does not depend on what
    // the pointer shows by then.
    const std::vector<uint8_t> picture(shown, shown + 640 * 480);
    const size_t sounds = plat::headless::soundEvents().size();
    // A marked pixel in the back buffer would be lost if restoring drew the title screen again.
    testing::setPixelOf(backBuffer, 10, 10, 7);

    ASSERT_TRUE(restoreGameState(title.data(), title.size()));
    // Shows that the restore really took effect, as the checks after it would also pass if it had
    // done nothing.
    EXPECT_EQ(GameScreen, SCREEN_TITLE);
    ASSERT_TRUE(plat::headless::presentedFrame(&shown, palette));
    EXPECT_EQ(std::vector<uint8_t>(shown, shown + 640 * 480), picture);
    EXPECT_EQ(plat::headless::soundEvents().size(), sounds);
    EXPECT_EQ(testing::pixelOf(backBuffer, 10, 10), 7);
}

}  // namespace
}  // namespace vx
