#include "recordings/replay_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "actors/enemy_table.h"
#include "actors/shots.h"
#include "core/frame_outputs.h"
#include "core/game_status.h"
#include "platform/headless.h"
#include "screens/game_over_page.h"
#include "screens/redefine_keys_page.h"
#include "recordings/game_recorder.h"
#include "frames/frame_loop.h"
#include "frames/game_state.h"
#include "core/input_tables.h"
#include "shell/reset.h"
#include "core/screen.h"
#include "tests/screens/test_support.h"
#include "view/starfield.h"
#include "world/tile_map.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

class ReplayPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        resetAllState();
        plat::headless::reset();
    }
    // A recording of `frames` frames on the title, from a snapshot of it.
    static Replay onTheTitle(uint32_t frames) {
        GameScreen = SCREEN_TITLE;
        return fromNow(frames);
    }
    // A recording of `frames` frames from a snapshot of the game as it is.
    static Replay fromNow(uint32_t frames) {
        Replay r;
        r.gameVersion = gameVersion();
        r.frameCount = frames;
        saveGameState(r.start);
        resetAllState();
        return r;
    }
    static void write(const char* path, const Replay& r) {
        const std::vector<uint8_t> bytes = encodeReplay(r);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    testing::ScratchDirectory scratch_;
};

TEST_F(ReplayPlayerTest, LoadsOnlyWhatThisGameCanPlay) {
    Replay r = onTheTitle(3);
    write("good.vrxreplay", r);
    r.gameVersion = "0.9.1";
    write("old.vrxreplay", r);
    std::ofstream("text.vrxreplay") << "hello";
    fs::create_directory("dir.vrxreplay");

    Replay loaded;
    std::string problem;
    EXPECT_TRUE(loadReplay("good.vrxreplay", loaded, problem)) << problem;
    EXPECT_EQ(loaded.frameCount, 3u);
    const std::pair<const char*, std::string> refused[] = {
        {"old.vrxreplay", std::string("old.vrxreplay was recorded by Vrillox 0.9.1; this is Vrillox ") + gameVersion() +
                              ", which plays only its own recordings"},
        {"text.vrxreplay", "text.vrxreplay: not a Vrillox replay"},
        {"dir.vrxreplay", "dir.vrxreplay is not a file"},
        {"none.vrxreplay", "there is no file none.vrxreplay"},
    };
    for (const auto& [path, want] : refused) {
        EXPECT_FALSE(loadReplay(path, loaded, problem)) << path;
        EXPECT_EQ(problem, want);
    }
}

TEST_F(ReplayPlayerTest, AStartThatDoesNotFitIsRefusedWithABox) {
    Replay r = onTheTitle(3);
    r.start.resize(r.start.size() - 1);
    EXPECT_EQ(playReplay(r), 1);
    ASSERT_EQ(plat::headless::messageBoxes().size(), 1u);
    EXPECT_EQ(plat::headless::frameCount(), 0u);
}

struct HostileStart {
    const char* what;
    void (*make)();
    const char* reported;
};

TEST_F(ReplayPlayerTest, AStartOutsideTheGamesBoundsIsRefused) {
    // Values a file can hold that no game reaches, each of which would index
    // a table past its end, overflow or hang if played.
    const HostileStart cases[] = {
        {"a shot of a third player", [] { shots[2] = {10, 10, 1, 1, 0, SHOT_PLAYER, 2}; }, "shots[2].owner is 2"},
        {"three players", [] { PlayerCount = 3; }, "PlayerCount is 3"},
        {"an eleventh key to define", [] { keysDefined = 10; }, "keysDefined is 10"},
        {"the caret past the name", [] { NameEditor.cursor = 63; }, "NameEditor.cursor is 63"},
        {"a far star layer", [] { starfield[5][1].layer = 40; }, "starfield[5][1].layer is 40"},
        {"play without a map", [] { GameScreen = SCREEN_PLAY; }, "play without a map"},
        {"a map size without a map", [] { mapWidth = 64; }, "no map, but a size of 64 x 0"},
        {"round beyond reach", [] { Round = 1001; }, "Round is 1001"},
        {"a negative score", [] { Score[1] = -5; }, "Score[1] is -5"},
        {"an enemy at full speed", [] { enemies[7] = {0, 0, 0, 0, 1 << 21, 0, ENEMY_ORB, 0, 0, 0}; }, "enemies[7] moves at"},
        {"a Vrillox counted twice", [] { vrilloxCount = 1; }, "vrilloxCount is 1 with 0"},
    };
    for (const HostileStart& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        GameScreen = SCREEN_TITLE;
        c.make();
        Replay r;
        r.gameVersion = gameVersion();
        r.frameCount = 10;
        saveGameState(r.start);
        resetAllState();
        EXPECT_EQ(playReplay(r), 1);
        ASSERT_EQ(plat::headless::messageBoxes().size(), 1u);
        EXPECT_NE(plat::headless::messageBoxes()[0].text.find(c.reported), std::string::npos)
            << plat::headless::messageBoxes()[0].text;
        EXPECT_EQ(plat::headless::frameCount(), 0u);
    }
}

TEST_F(ReplayPlayerTest, EveryFrameIsShownAndTheEndQuits) {
    EXPECT_EQ(playReplay(onTheTitle(40)), 0);
    EXPECT_EQ(plat::headless::frameCount(), 40u);
}

TEST_F(ReplayPlayerTest, TabHeldShowsOneFrameInFour) {
    // Tab from the start: frames 0..2 unshown, 3 shown, and so on; 40 frames
    // are 10 pictures. Released before the 6th picture: the 16 frames left
    // after frame 23 are all shown.
    plat::headless::scriptMessage(0, {plat::WM_KEYDOWN, plat::VK_TAB, 0});
    EXPECT_EQ(playReplay(onTheTitle(40)), 0);
    EXPECT_EQ(plat::headless::frameCount(), 10u);

    clear();
    plat::headless::scriptMessage(0, {plat::WM_KEYDOWN, plat::VK_TAB, 0});
    plat::headless::scriptMessage(6, {plat::WM_KEYUP, plat::VK_TAB, 0});
    EXPECT_EQ(playReplay(onTheTitle(40)), 0);
    EXPECT_EQ(plat::headless::frameCount(), 6u + 16u);
}

TEST_F(ReplayPlayerTest, TheKeyboardSteersThePlaybackOnly) {
    // F1 from the viewer would start a game on the title; it never reaches
    // the game. Escape ends the playback after 5 frames.
    plat::headless::scriptMessage(2, {plat::WM_KEYDOWN, plat::VK_F1, 0});
    plat::headless::scriptMessage(5, {plat::WM_KEYDOWN, plat::VK_ESCAPE, 0});
    EXPECT_EQ(playReplay(onTheTitle(40)), 0);
    EXPECT_EQ(plat::headless::frameCount(), 5u);
    EXPECT_EQ(GameScreen, SCREEN_TITLE);
    EXPECT_EQ(FunctionKeyHeld[0], 0);

    // Closing the window ends it too.
    clear();
    plat::headless::scriptMessage(3, {plat::WM_DESTROY, 0, 0});
    EXPECT_EQ(playReplay(onTheTitle(40)), 0);
    EXPECT_EQ(plat::headless::frameCount(), 3u);

    // The recorded F1 does start it.
    clear();
    Replay r = onTheTitle(40);
    r.messages.push_back({2, {plat::WM_KEYDOWN, plat::VK_F1, 0}});
    EXPECT_EQ(playReplay(r), 0);
    EXPECT_EQ(GameScreen, SCREEN_STAGE_INTRO);
}

TEST_F(ReplayPlayerTest, ARecordedGameNeverWritesTheHiscoreFile) {
    // From the game-over page about to save, its frames shown, then with Tab
    // held from the start, when the saving frame runs unshown.
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "unshown" : "shown");
        clear();
        if (fast) plat::headless::scriptMessage(0, {plat::WM_KEYDOWN, plat::VK_TAB, 0});
        GameScreen = SCREEN_GAME_OVER;
        gameOverStep = 4;
        EXPECT_EQ(playReplay(fromNow(8)), 0);
        EXPECT_EQ(gameOverStep, 5) << "the page saved";
        EXPECT_FALSE(fs::exists("Hiscore.vrx"));
        EXPECT_FALSE(frameOutputs.written.savesHiscores) << "the bytes are dropped";
        EXPECT_EQ(frameOutputs.mode, OutputMode::Live);
    }
}

// F6 at frame `f` of a recording on the title, and F1 after it, which would
// start a game if another frame ran.
Replay quitAt(uint32_t f, Replay r) {
    r.messages.push_back({f, {plat::WM_KEYDOWN, plat::VK_F6, 0}});
    r.messages.push_back({f + 1, {plat::WM_KEYDOWN, plat::VK_F1, 0}});
    return r;
}

TEST_F(ReplayPlayerTest, ARecordedF6EndsThePlaybackBeforeItsFrameIsShown) {
    // Frames 0..4 are shown; F6 at frame 5 quits before its picture.
    EXPECT_EQ(playReplay(quitAt(5, onTheTitle(40))), 0);
    EXPECT_TRUE(programQuitting());
    EXPECT_EQ(plat::headless::frameCount(), 5u);
    EXPECT_EQ(GameScreen, SCREEN_TITLE);

    // With Tab held frames 0..2 run unshown: F6 at frame 1 ends it with nothing shown.
    clear();
    plat::headless::scriptMessage(0, {plat::WM_KEYDOWN, plat::VK_TAB, 0});
    EXPECT_EQ(playReplay(quitAt(1, onTheTitle(40))), 0);
    EXPECT_TRUE(programQuitting());
    EXPECT_EQ(plat::headless::frameCount(), 0u);
    EXPECT_EQ(GameScreen, SCREEN_TITLE);
}

}  // namespace
}  // namespace vx
