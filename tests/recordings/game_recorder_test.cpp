#include "recordings/game_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hiscore/hiscores.h"
#include "platform/headless.h"
#include "screens/game_over_page.h"
#include "shell/entry.h"
#include "frames/game_state.h"
#include "core/game_status.h"
#include "frames/new_game.h"
#include "recordings/replay_player.h"
#include "shell/reset.h"
#include "core/screen.h"
#include "tests/screens/test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using plat::Message;

constexpr Message kF1Down{plat::WM_KEYDOWN, plat::VK_F1, 0x3B0001};
constexpr Message kF1Up{plat::WM_KEYUP, plat::VK_F1, int64_t(0xC03B0001)};
constexpr Message kEscape{plat::WM_KEYDOWN, plat::VK_ESCAPE, 0x10001};
constexpr Message kLeft{plat::WM_KEYDOWN, plat::VK_LEFT, 0x4B0001};

uint32_t lastFrame = 0;
bool directStart = false;

// Frame 0 may build a game at once, as vrillox-headless --start does.
void beforeFrame(uint32_t frame) {
    if (frame == 0 && directStart) {
        startNewGame(1);
        Stage = 1;
        Round = 1;
        GameScreen = SCREEN_BUILD_STAGE;
    }
    if (frame == lastFrame) plat::postQuitMessage(0);
}

class GameRecorderTest : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        resetAllState();
        plat::headless::reset();
        directStart = false;
    }
    // Runs frames 0 .. frames - 1 with the scripted messages; a hook of the
    // test's own calls beforeFrame too.
    static void run(uint32_t frames, const std::vector<std::pair<uint32_t, Message>>& script,
                    plat::headless::FrameHook hook = beforeFrame) {
        lastFrame = frames;
        plat::headless::setBeforeFrameHook(hook);
        for (const auto& [frame, message] : script) plat::headless::scriptMessage(frame, message);
        ASSERT_EQ(runProgram(), 0);
    }
    static std::vector<std::string> stored() {
        std::vector<std::string> names;
        if (!fs::is_directory("replays")) return names;
        for (const auto& entry : fs::directory_iterator("replays")) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static Replay read(const std::string& name) {
        std::ifstream in("replays/" + name, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        Replay replay;
        EXPECT_EQ(decodeReplay(bytes.data(), bytes.size(), replay).error, ReplayError::None) << name;
        return replay;
    }
    testing::ScratchDirectory scratch_;
};

bool same(const ReplayMessage& m, uint32_t frame, const Message& want) {
    return m.frame == frame && m.message.message == want.message && m.message.wParam == want.wParam &&
           m.message.lParam == want.lParam;
}

TEST_F(GameRecorderTest, AGameFromTheTitleIsStoredWhenTheProgramEnds) {
    // F1 held before frame 5: that title frame starts the game, whose
    // snapshot already holds the press; the release comes 3 frames later.
    run(20, {{5, kF1Down}, {8, kF1Up}, {12, kLeft}});
    ASSERT_EQ(stored(), std::vector<std::string>{"20000101-000000-1p-0.vrxreplay"});
    const Replay r = read(stored()[0]);
    EXPECT_EQ(r.gameVersion, gameVersion());
    EXPECT_EQ(r.firstFrame, 5u);
    EXPECT_EQ(r.frameCount, 15u);
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_TRUE(same(r.messages[0], 3, kF1Up));
    EXPECT_TRUE(same(r.messages[1], 7, kLeft));
}

TEST_F(GameRecorderTest, AGameLeftWithEscapeEndsWithTheFirstTitleFrameAndTheNextOneStartsThere) {
    // Escape in play at frame 10 resets the screen at once: frame 10 runs the
    // reset, frame 11 the title, which also starts the next game with F1.
    directStart = true;
    run(30, {{10, kEscape}, {11, kF1Down}, {14, kF1Up}});
    const std::vector<std::string> names = stored();
    ASSERT_EQ(names, (std::vector<std::string>{"20000101-000000-1p-0-2.vrxreplay", "20000101-000000-1p-0.vrxreplay"}));
    const Replay first = read(names[1]);
    EXPECT_EQ(first.firstFrame, 0u);
    EXPECT_EQ(first.frameCount, 12u);
    ASSERT_EQ(first.messages.size(), 2u);
    EXPECT_TRUE(same(first.messages[0], 10, kEscape));
    EXPECT_TRUE(same(first.messages[1], 11, kF1Down));
    const Replay second = read(names[0]);
    EXPECT_EQ(second.firstFrame, 11u);
    EXPECT_EQ(second.frameCount, 19u);
    ASSERT_EQ(second.messages.size(), 1u);
    EXPECT_TRUE(same(second.messages[0], 3, kF1Up));
}

TEST_F(GameRecorderTest, TheWholeRunStartsAfterItsFirstFrameIsGiven) {
    recordWholeRun();
    run(10, {{0, kLeft}, {4, kF1Down}});
    const Replay& r = wholeRunRecording();
    EXPECT_EQ(r.firstFrame, 0u);
    EXPECT_EQ(r.frameCount, 10u);
    ASSERT_EQ(r.messages.size(), 1u);  // frame 0's Left is in the start
    EXPECT_TRUE(same(r.messages[0], 4, kF1Down));
}

TEST_F(GameRecorderTest, AFailedWriteIsToldOnceAndTheGameGoesOn) {
    std::ofstream("replays") << "a file where the folder should be";
    directStart = true;
    ::testing::internal::CaptureStderr();
    run(40, {{10, kEscape}, {11, kF1Down}, {14, kF1Up}});
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said,
              "vrillox: the recording of a game could not be written into replays/ (replays/ is not a folder and "
              "cannot be made one); the game goes on\n");
    EXPECT_EQ(GameScreen, SCREEN_STAGE_INTRO);
}

TEST_F(GameRecorderTest, AGameThatEntersATableIsMarked) {
    // A game-over page whose score enters one table: the fighters' for one
    // player, only the teams' for two (their fighter places are all taken).
    // The name is typed, the page saves, Escape goes back to the title.
    for (const int32_t players : {1, 2}) {
        clear();
        fs::remove_all("replays");
        fs::remove("Hiscore.vrx");
        directStart = true;
        lastFrame = 1000;
        static int32_t gamePlayers;
        gamePlayers = players;
        plat::headless::setBeforeFrameHook([](uint32_t frame) {
            beforeFrame(frame);
            if (frame == 3) {
                PlayerCount = gamePlayers;
                Lives[0] = Lives[1] = -1;
                GameScreen = SCREEN_GAME_OVER;
            }
            if (frame == 40) plat::postQuitMessage(0);
        });
        for (int place = 0; place < 10; ++place) {
            fighterTable.entries[place].score = players == 1 ? 0 : 100;
            teamTable.entries[place].score = 0;
        }
        plat::headless::scriptMessage(6, {plat::WM_CHAR, 'Z', 0});
        plat::headless::scriptMessage(8, {plat::WM_CHAR, 13, 0});
        plat::headless::scriptMessage(12, kEscape);
        ASSERT_EQ(runProgram(), 0);
        EXPECT_STREQ((players == 1 ? fighterTable : teamTable).entries[0].name, "Z");
        const std::string name = "20000101-000000-" + std::to_string(players) + "p-0-hiscore.vrxreplay";
        EXPECT_EQ(stored(), std::vector<std::string>{name});
    }
}

TEST_F(GameRecorderTest, TablesPutBackBetweenFramesDoNotMarkTheGame) {
    // An online game cut short gives the guest its own tables back between
    // two frames, and a reset: no frame of the game entered a name.
    directStart = true;
    run(20, {}, [](uint32_t frame) {
        beforeFrame(frame);
        if (frame == 8) {
            std::strcpy(fighterTable.entries[0].name, "Own");
            teamTable.entries[9].score = 5;
            GameScreen = SCREEN_RESET;
        }
    });
    EXPECT_EQ(stored(), std::vector<std::string>{"20000101-000000-1p-0.vrxreplay"});
}

TEST_F(GameRecorderTest, AGameIsNamedWithTheScoreItsBarsShowed) {
    // The bar draws six digits of the score and a fixed 0 after them: 9 shows
    // as 0000090; two players' name holds the sum, 9 and 4 shown as 130.
    struct Case {
        int32_t players;
        const char* name;
    };
    for (const Case& c : {Case{1, "20000101-000000-1p-90.vrxreplay"}, Case{2, "20000101-000000-2p-130.vrxreplay"}}) {
        clear();
        fs::remove_all("replays");
        directStart = true;
        static int32_t gamePlayers;
        gamePlayers = c.players;
        run(20, {{10, kEscape}}, [](uint32_t frame) {
            beforeFrame(frame);
            if (frame == 0) PlayerCount = gamePlayers;
            if (frame == 8) {
                Score[0] = 9;
                Score[1] = gamePlayers == 2 ? 4 : 0;
            }
        });
        EXPECT_EQ(stored(), std::vector<std::string>{c.name});
    }
}

TEST_F(GameRecorderTest, APlayedRecordingWritesNoHiscoresAndNoRecording) {
    // A recording that starts on the game-over page with a score for the
    // table: the name is typed and the page passes its save step; the file
    // stays as it was, and the title it goes back to records nothing.
    for (int place = 0; place < 10; ++place) fighterTable.entries[place].score = 0;
    startNewGame(1);
    Lives[0] = -1;
    GameScreen = SCREEN_GAME_OVER;
    Replay r;
    r.gameVersion = gameVersion();
    r.frameCount = 20;
    saveGameState(r.start);
    r.messages = {{2, {plat::WM_CHAR, 'Z', 0}}, {4, {plat::WM_CHAR, 13, 0}}, {8, kEscape}, {11, kF1Down}};
    std::ofstream("Hiscore.vrx") << "kept";

    resetAllState();
    EXPECT_EQ(playReplay(r), 0);
    EXPECT_STREQ(fighterTable.entries[0].name, "Z");
    EXPECT_EQ(GameScreen, SCREEN_STAGE_INTRO);
    std::ifstream in("Hiscore.vrx");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    EXPECT_FALSE(fs::exists("replays"));
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Every frame of play gets 32 repeats of a held Left, as a hostile guest's
// input would be.
void flood(uint32_t frame) {
    beforeFrame(frame);
    if (frame == 0 || frame >= 8300) return;
    for (int i = 0; i < 32; ++i) plat::headless::scriptMessage(frame, {plat::WM_KEYDOWN, plat::VK_LEFT, int64_t(1) << 30 | 1});
}

TEST_F(GameRecorderTest, AGameOfEndlessInputIsRecordedUpToItsBound) {
    // The game starts at frame 0, whose messages its start holds; frames 1 ..
    // 8192 bring 32 messages each, 262,144 in all, which is the bound: the
    // recording ends with them, 8193 frames long, and the game goes on to the
    // title at frame 8310.
    ASSERT_EQ(kRecordedMessagesMax, size_t(262144));
    directStart = true;
    plat::headless::scriptMessage(8310, kEscape);
    run(8320, {}, flood);
    ASSERT_EQ(stored().size(), 1u);
    const Replay r = read(stored()[0]);
    EXPECT_EQ(r.frameCount, 8193u);
    EXPECT_EQ(r.messages.size(), kRecordedMessagesMax);
    EXPECT_EQ(r.messages.back().frame, 8192u);
}

}  // namespace
}  // namespace vx
