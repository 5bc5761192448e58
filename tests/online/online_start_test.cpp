#include "online/online_start.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/random.h"
#include "core/screen.h"
#include "hiscore/hiscores.h"
#include "platform/platform.h"
#include "frames/game_state.h"
#include "shell/reset.h"
#include "world/tile_map.h"

namespace vx {
namespace {

// The host's start: this program's own, changed as `change` says, saved, and
// this program put back to its own start before it judges the bytes.
std::string problemOfHostStart(const std::function<void()>& change) {
    resetAllState();
    change();
    std::vector<uint8_t> bytes;
    saveGameState(bytes);
    resetAllState();
    const std::string problem = startStateProblem(bytes.data(), bytes.size());
    resetAllState();
    return problem;
}

TEST(OnlineStart, TakesTheHostsOptionsKeysTablesGeneratorAndPads) {
    EXPECT_EQ(problemOfHostStart([] {}), "");
    EXPECT_EQ(problemOfHostStart([] {
                  splitScreenMode = 1;
                  KeyBindings[ACTION_FIRE][0] = plat::VK_SPACE;
                  KeyBindings[ACTION_LEFT][1] = 0;
                  seedRandom(0xDEADBEEF);
                  std::strcpy(fighterTable.entries[0].name, "Host");
                  fighterTable.entries[0].score = 65535;
                  teamTable.entries[9].score = 0;
                  // As the file may hold them: the edges of the codes a name
                  // takes, any bytes after its NUL, equal scores.
                  std::strcpy(teamTable.entries[2].name, " ~\x7F");
                  teamTable.entries[2].name[5] = char(0xFF);
                  teamTable.entries[3].score = teamTable.entries[2].score;
                  JoystickState[0].present = 1;
                  JoystickState[1] = {31, 0, 1, 1, 0, 0, 1, 1, {0, 0}};
              }),
              "");
}

TEST(OnlineStart, RefusesValuesNoStartHasAndFieldsOutOfRange) {
    struct Case {
        std::function<void()> change;
        const char* problem;
    };
    const Case cases[] = {
        {[] { GameScreen = SCREEN_PLAY; }, "the host's GameScreen is not a start's"},
        {[] { Score[1] = 10; }, "the host's Score is not a start's"},
        {[] { Lives[0] = 9; }, "the host's Lives is not a start's"},
        {[] { splitScreenMode = 2; }, "the host's splitScreenMode is out of range"},
        {[] { KeyBindings[2][1] = 0x100; }, "the host's KeyBindings is out of range"},
        // Beside the keys, and as long: held keys are no start's.
        {[] { ActionHeld[ACTION_FIRE][1] = 1; }, "the host's ActionHeld is not a start's"},
        {[] { FunctionKeyHeld[1] = 1; }, "the host's FunctionKeyHeld is not a start's"},
        {[] { JoystickState[1].x = 32; }, "the host's JoystickState is out of range"},
        {[] { JoystickState[0].present = 2; }, "the host's JoystickState is out of range"},
        {[] { std::memset(teamTable.entries[3].name, 'a', sizeof teamTable.entries[3].name); },
         "the host's teamTable is out of range"},
        {[] { fighterTable.entries[5].score = 65536; }, "the host's fighterTable is out of range"},
        {[] { fighterTable.entries[5].score = -1; }, "the host's fighterTable is out of range"},
        // What the hiscore file's loader refuses: scores that rise, a name
        // code outside 32..127 before the NUL.
        {[] { fighterTable.entries[4].score = 7001; }, "the host's fighterTable is out of range"},
        {[] { teamTable.entries[9].score = 2001; }, "the host's teamTable is out of range"},
        {[] { std::strcpy(teamTable.entries[0].name, "A\x1F"); }, "the host's teamTable is out of range"},
        {[] { std::strcpy(fighterTable.entries[9].name, "\x80"); }, "the host's fighterTable is out of range"},
    };
    for (const Case& c : cases) EXPECT_EQ(problemOfHostStart(c.change), c.problem);
}

TEST(OnlineStart, RefusesAnotherSizeAndAMap) {
    resetAllState();
    std::vector<uint8_t> bytes;
    saveGameState(bytes);
    const size_t size = bytes.size();
    EXPECT_EQ(startStateProblem(bytes.data(), size - 1),
              "the host's start has " + std::to_string(size - 1) + " bytes, not " + std::to_string(size));
    ASSERT_TRUE(allocateTileMap(16, 16));
    std::vector<uint8_t> withMap;
    saveGameState(withMap);
    // Here too a map makes it no start.
    EXPECT_EQ(startStateProblem(bytes.data(), size), "this machine is not at the start of its program");
    resetAllState();
    EXPECT_EQ(startStateProblem(withMap.data(), withMap.size()),
              "the host's start has " + std::to_string(withMap.size()) + " bytes, not " + std::to_string(size));
}

}  // namespace
}  // namespace vx
