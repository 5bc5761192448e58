/*
 * Checks how recordings are named, recognised, pruned and stored on disk. The first tests work on
 * strings alone: a name is built from date, players, score, hiscore flag and copy number, parsed
 * back under strict rules, and lists of such names decide what is to be removed. The fixture tests
 * then run the whole path against a real replays/ folder: pick a free name, write the bytes, prune
 * the oldest. Names carry all that pruning needs here, so the files hold placeholder bytes rather
 * than real replays.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "replay/replay_library.h"
#include "tests/screens/test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Month, day, hour, minute and second are single digits, so a missing zero pad would show: the
// names must begin 20240307-090502.
constexpr plat::DateTime kWhen = {2024, 3, 7, 9, 5, 2};

TEST(ReplayLibrary, NamesTellDatePlayersScoreAndHiscore) {
    EXPECT_EQ(replayFileName(kWhen, 1, 0, false, 1), "20240307-090502-1p-0.vrxreplay");
    EXPECT_EQ(replayFileName(kWhen, 2, 1234, true, 1), "20240307-090502-2p-1234-hiscore.vrxreplay");
    // Copy 1 adds nothing to a name; from 2 on the number comes last, after -hiscore where there
    // is one.
    EXPECT_EQ(replayFileName(kWhen, 1, 55, false, 3), "20240307-090502-1p-55-3.vrxreplay");
    EXPECT_EQ(replayFileName({1999, 12, 31, 23, 59, 59}, 2, 7, true, 12), "19991231-235959-2p-7-hiscore-12.vrxreplay");
}

TEST(ReplayLibrary, OnlyItsOwnNamesAreRecognised) {
    struct Case {
        const char* name;
        bool ours;
        bool hiscore;
        // 1 for an accepted name without a copy number. In refused rows this and hiscore are
        // filler, as the loop skips them.
        uint32_t copy;
    };
    const Case cases[] = {
        {"20240307-090502-1p-0.vrxreplay", true, false, 1},
        {"20240307-090502-2p-2147483647-hiscore.vrxreplay", true, true, 1},
        {"20240307-090502-1p-55-3.vrxreplay", true, false, 3},
        {"20240307-090502-1p-55-hiscore-1000.vrxreplay", true, true, 1000},
        {"20240307-090502-1p-55-1001.vrxreplay", false, false, 0},  // copies end at 1000
        {"20240307-090502-1p-55-1.vrxreplay", false, false, 0},  // the first has no number
        {"20240307-090502-1p-55-02.vrxreplay", false, false, 0},
        {"20240307-090502-1p-2147483648.vrxreplay", false, false, 0},  // beyond any score
        {"20240307-090502-1p-007.vrxreplay", false, false, 0},
        {"20240307-090502-3p-5.vrxreplay", false, false, 0},
        {"20240307-090502-1p-.vrxreplay", false, false, 0},
        {"20240307-090502-1p-5-hiscore-.vrxreplay", false, false, 0},
        {"20240307-090502-1p-5-best.vrxreplay", false, false, 0},
        {"20240307-0905-1p-5.vrxreplay", false, false, 0},
        {"2024037-090502-1p-5.vrxreplay", false, false, 0},
        {"20240307_090502-1p-5.vrxreplay", false, false, 0},
        {"my best game.vrxreplay", false, false, 0},
        {"20240307-090502-1p-5.vrxreplay.tmp", false, false, 0},
        {"20240307-090502-1p-5.png", false, false, 0},
        {".vrxreplay", false, false, 0},
    };
    for (const Case& c : cases) {
        ReplayName parsed{};
        // ASSERT rather than EXPECT: after a wrong verdict the parsed fields would mean nothing,
        // so the test stops here.
        ASSERT_EQ(parseReplayFileName(c.name, parsed), c.ours) << c.name;
        if (!c.ours) continue;
        EXPECT_EQ(parsed.start, "20240307-090502") << c.name;
        EXPECT_EQ(parsed.hiscore, c.hiscore) << c.name;
        EXPECT_EQ(parsed.copy, c.copy) << c.name;
    }
}

// Game k of a session, one a minute: later games have later names.
std::string game(int k, bool hiscore = false, uint32_t copy = 1) {
    // k is both the minute and the score: game(61) is 20240101-010100-1p-61.vrxreplay. The month
    // stays January, so k must be below 31 * 1440.
    return replayFileName({2024, 1, 1 + k / 1440, k / 60 % 24, k % 60, 0}, 1, k, hiscore, copy);
}

TEST(ReplayLibrary, KeepsTheNewestHundredAndEveryHiscoreGame) {
    std::vector<std::string> names;
    for (int k = 0; k < 105; ++k) names.push_back(game(k, k == 1 || k == 200));
    // As plain text this name sorts before game 5's own, since '-' is less than '.'. Expecting
    // game(5) to go and this one to stay pins that copies are ordered by number.
    names.push_back(game(5, false, 2));  // the same minute as game 5, later
    names.push_back("notes.vrxreplay");
    names.push_back("20240101-000000-1p-0.vrxreplay.tmp");
    // 106 of ours: the 100 newest are games 6..104 and the second of minute 5;
    // of games 0..5, game 1 entered a hiscore table.
    std::vector<std::string> removed = replaysToRemove(names, "");
    // Sorted so that the check does not depend on the order in which names are returned.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{game(0), game(2), game(3), game(4), game(5)}));
    // The file just written is never removed, however old its name.
    removed = replaysToRemove(names, game(3));
    EXPECT_EQ(std::count(removed.begin(), removed.end(), game(3)), 0);
    // Games 0, 2, 4 and 5 remain to be removed; no newer game goes in place of the spared one.
    EXPECT_EQ(removed.size(), 4u);
    // Leaves games 0..49, below the limit of a hundred, so nothing may go.
    names.resize(50);
    EXPECT_TRUE(replaysToRemove(names, "").empty());
}

class ReplayStoreTest : public ::testing::Test {
protected:
    // Lists folders as well as files, and throws if replays/ does not exist or is not a folder.
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator("replays")) names.insert(entry.path().filename().string());
        return names;
    }
    testing::ScratchDirectory scratch_;
    std::string reason_;
};

TEST_F(ReplayStoreTest, WritesUnderAFreeNameThenPrunes) {
    const std::vector<uint8_t> bytes = {1, 2, 3};
    EXPECT_EQ(storeReplay(bytes, kWhen, 1, 40, false, reason_), "20240307-090502-1p-40.vrxreplay");
    // Same second, players and score as the call before, so the plain name is taken and copy 2 is
    // used.
    EXPECT_EQ(storeReplay(bytes, kWhen, 1, 40, false, reason_), "20240307-090502-1p-40-2.vrxreplay");
    std::ifstream in("replays/20240307-090502-1p-40-2.vrxreplay", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\x01\x02\x03");

    // 99 older games and a file of the player's own: the next game makes 102
    // recordings, so the two oldest go; the player's file stays.
    for (int k = 0; k < 99; ++k) std::ofstream("replays/" + game(k)) << "old";
    std::ofstream("replays/keep me.vrxreplay") << "mine";
    EXPECT_EQ(storeReplay(bytes, kWhen, 2, 7, true, reason_), "20240307-090502-2p-7-hiscore.vrxreplay");
    const std::set<std::string> left = files();
    // The hundred recordings include the new hiscore game; the extra one is the player's own file,
    // which does not count towards the limit.
    EXPECT_EQ(left.size(), 100u + 1);
    EXPECT_EQ(left.count(game(0)), 0u);
    EXPECT_EQ(left.count(game(1)), 0u);
    EXPECT_EQ(left.count(game(2)), 1u);
    EXPECT_EQ(left.count("keep me.vrxreplay"), 1u);
}

TEST_F(ReplayStoreTest, AFailedWriteRemovesNothing) {
    std::ofstream("replays") << "a file where the folder should be";
    EXPECT_EQ(storeReplay({1}, kWhen, 1, 0, false, reason_), "");
    EXPECT_EQ(reason_, "replays/ is not a folder and cannot be made one");
    fs::remove("replays");
    fs::create_directory("replays");
    for (int k = 0; k < 100; ++k) std::ofstream("replays/" + game(k)) << "old";
    // The name it would take is a folder: the write fails, and all 100 stay.
    fs::create_directories("replays/20240307-090502-1p-0.vrxreplay/x");
    // Cleared so that the text checked below can come only from the second failure.
    reason_.clear();
    EXPECT_EQ(storeReplay({1}, kWhen, 1, 0, false, reason_), "");
    EXPECT_FALSE(reason_.empty());
    // The 100 games plus the folder that blocks the name, which files() counts too.
    EXPECT_EQ(files().size(), 101u);
    EXPECT_FALSE(fs::exists("replays/20240307-090502-1p-0.vrxreplay.tmp"));
}

}  // namespace
}  // namespace vx
