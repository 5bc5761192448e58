#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hiscore/hiscores.h"
#include "platform/headless.h"
#include "tests/screens/test_support.h"

namespace vx {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const char* path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The file as the format describes it, built from the tables independently of
// the saver: name fields verbatim, then the score low byte first.
Bytes expectedFile() {
    Bytes bytes;
    for (const HiscoreTable* table : {&fighterTable, &teamTable})
        for (const HiscoreEntry& e : table->entries) {
            bytes.insert(bytes.end(), e.name, e.name + 64);
            const uint32_t stored = e.score > 0xFFFF ? 0xFFFF : uint32_t(e.score);
            bytes.push_back(uint8_t(stored));
            bytes.push_back(uint8_t(stored >> 8));
        }
    return bytes;
}

Bytes record(const std::string& name, uint16_t score) {
    Bytes r(66, 0);
    std::memcpy(r.data(), name.data(), std::min<size_t>(name.size(), 64));
    r[64] = uint8_t(score);
    r[65] = uint8_t(score >> 8);
    return r;
}

class HiscoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetHiscoreState();
        plat::headless::reset();
    }
    void TearDown() override { resetHiscoreState(); }

    bool boxShown() const {
        for (const auto& box : plat::headless::messageBoxes())
            if (box.text == "Could not Save Hiscores!" && box.caption == "File access error") return true;
        return false;
    }

    testing::ScratchDirectory scratch_;
};

TEST_F(HiscoreTest, DefaultsWithoutAFile) {
    EXPECT_FALSE(loadHiscores());
    for (int place = 0; place < 10; ++place) {
        EXPECT_STREQ(fighterTable.entries[place].name, "Vrillox");
        EXPECT_STREQ(teamTable.entries[place].name, "Space Team");
        EXPECT_EQ(fighterTable.entries[place].score, 10000 - 1000 * place);
        EXPECT_EQ(teamTable.entries[place].score, 10000 - 1000 * place);
    }
}

TEST_F(HiscoreTest, SaveWritesTheExactTwentyRecords) {
    insertHiscore(fighterTable, 2, "Ace", 8500);
    insertHiscore(teamTable, 9, "Duo", 1000);
    ASSERT_TRUE(saveHiscores());
    const Bytes file = readFile("Hiscore.vrx");
    ASSERT_EQ(file.size(), 1320u);
    EXPECT_EQ(file, expectedFile());
    // Spot checks that do not go through expectedFile.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[2 * 66])), "Ace");
    EXPECT_EQ(file[2 * 66 + 64], 8500 & 0xFF);
    EXPECT_EQ(file[2 * 66 + 65], 8500 >> 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[10 * 66])), "Space Team");
    EXPECT_FALSE(std::filesystem::exists("Hiscore.vrx.tmp"));
    EXPECT_FALSE(boxShown());
}

TEST_F(HiscoreTest, SavedTablesReadBackInFileOrder) {
    // An unsorted file is taken as it stands.
    fighterTable.entries[0].score = 10;
    fighterTable.entries[9].score = 60000;
    std::strcpy(teamTable.entries[4].name, "Renamed");
    ASSERT_TRUE(saveHiscores());
    const HiscoreTable fighters = fighterTable, teams = teamTable;
    resetHiscoreState();
    ASSERT_TRUE(loadHiscores());
    EXPECT_EQ(std::memcmp(&fighters, &fighterTable, sizeof fighters), 0);
    EXPECT_EQ(std::memcmp(&teams, &teamTable, sizeof teams), 0);
    EXPECT_EQ(findHiscorePosition(fighterTable, 20), 0);
}

TEST_F(HiscoreTest, LargeScoresKeepTheTopValue) {
    insertHiscore(fighterTable, 0, "Great", 70000);
    ASSERT_TRUE(saveHiscores());
    const Bytes file = readFile("Hiscore.vrx");
    EXPECT_EQ(file[64], 0xFF);
    EXPECT_EQ(file[65], 0xFF);
    resetHiscoreState();
    ASSERT_TRUE(loadHiscores());
    EXPECT_EQ(fighterTable.entries[0].score, 65535);
    EXPECT_EQ(findHiscorePosition(fighterTable, 11000), 1);
}

TEST_F(HiscoreTest, LeftOverNameBytesAreKeptAndIgnored) {
    insertHiscore(fighterTable, 0, "Alexander", 12000);
    insertHiscore(fighterTable, 0, "Bo", 13000);  // the field of place 0 still holds "Alexander"
    ASSERT_TRUE(saveHiscores());
    const Bytes file = readFile("Hiscore.vrx");
    const char expected[] = "Bo\0xander";
    EXPECT_EQ(std::memcmp(file.data(), expected, sizeof expected), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[66]), "Alexander");
    resetHiscoreState();
    ASSERT_TRUE(loadHiscores());
    EXPECT_STREQ(fighterTable.entries[0].name, "Bo");
    EXPECT_EQ(std::memcmp(fighterTable.entries[0].name, expected, sizeof expected), 0);
}

TEST_F(HiscoreTest, ShortFileGivesOnlyItsWholeRecords) {
    Bytes bytes;
    for (const char* name : {"One", "Two", "Three"}) {
        const Bytes r = record(name, 42);
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    const Bytes partial = record("Partial", 4242);
    bytes.insert(bytes.end(), partial.begin(), partial.begin() + 40);
    writeFile("Hiscore.vrx", bytes);
    ASSERT_TRUE(loadHiscores());
    EXPECT_STREQ(fighterTable.entries[2].name, "Three");
    EXPECT_EQ(fighterTable.entries[2].score, 42);
    EXPECT_STREQ(fighterTable.entries[3].name, "Vrillox");
    EXPECT_EQ(fighterTable.entries[3].score, 7000);
    EXPECT_STREQ(teamTable.entries[0].name, "Space Team");
}

TEST_F(HiscoreTest, NameWithoutTerminatorIsCutTo63Characters) {
    Bytes bytes = record(std::string(64, 'A'), 500);
    bytes.resize(1320, 0);
    writeFile("Hiscore.vrx", bytes);
    ASSERT_TRUE(loadHiscores());
    EXPECT_EQ(std::string(fighterTable.entries[0].name), std::string(63, 'A'));
    EXPECT_EQ(fighterTable.entries[0].score, 500);
    EXPECT_STREQ(fighterTable.entries[1].name, "");  // the zero bytes of the rest of the file
}

TEST_F(HiscoreTest, OnlyARegularFileIsRead) {
    std::filesystem::create_directory("Hiscore.vrx");
    EXPECT_FALSE(loadHiscores());
    std::filesystem::remove("Hiscore.vrx");
    ASSERT_EQ(mkfifo("Hiscore.vrx", 0600), 0);
    EXPECT_FALSE(loadHiscores());  // and does not wait for a writer
    EXPECT_STREQ(fighterTable.entries[0].name, "Vrillox");
    EXPECT_EQ(fighterTable.entries[0].score, 10000);
}

// Every way of failing leaves the old file exactly as it was and says so.
class HiscoreSaveFailureTest : public HiscoreTest {
protected:
    void SetUp() override {
        HiscoreTest::SetUp();
        ASSERT_TRUE(saveHiscores());
        old_ = readFile("Hiscore.vrx");
        insertHiscore(fighterTable, 0, "Newcomer", 20000);
        plat::headless::reset();
    }
    void expectOldFileKept() {
        EXPECT_TRUE(boxShown());
        EXPECT_EQ(readFile("Hiscore.vrx"), old_);
        EXPECT_STREQ(fighterTable.entries[0].name, "Newcomer");  // the tables stay as they are
    }
    Bytes old_;
};

TEST_F(HiscoreSaveFailureTest, TemporaryFileCannotBeCreated) {
    std::filesystem::create_directory("Hiscore.vrx.tmp");
    EXPECT_FALSE(saveHiscores());
    expectOldFileKept();
}

TEST_F(HiscoreSaveFailureTest, WriteFailsPartWay) {
    // A file size limit below 1320 bytes makes the write itself fail.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = saveHiscores();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
    expectOldFileKept();
    EXPECT_FALSE(std::filesystem::exists("Hiscore.vrx.tmp"));
}

TEST_F(HiscoreSaveFailureTest, TargetCannotBeReplaced) {
    std::filesystem::remove("Hiscore.vrx");
    std::filesystem::create_directory("Hiscore.vrx");
    std::ofstream("Hiscore.vrx/keep") << "x";
    EXPECT_FALSE(saveHiscores());
    EXPECT_TRUE(boxShown());
    EXPECT_TRUE(std::filesystem::is_directory("Hiscore.vrx"));
    EXPECT_FALSE(std::filesystem::exists("Hiscore.vrx.tmp"));
}

TEST_F(HiscoreSaveFailureTest, DirectoryWithoutWriteRights) {
    ASSERT_EQ(chmod(".", 0555), 0);
    bool failedWithBox = false;
    if (geteuid() != 0) {
        failedWithBox = !saveHiscores() && boxShown();
    } else {
        // Root ignores the mode: the save runs in a child without those rights.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
            _exit(dropped && !saveHiscores() && boxShown() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        failedWithBox = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    chmod(".", 0755);
    EXPECT_TRUE(failedWithBox);
    EXPECT_EQ(readFile("Hiscore.vrx"), old_);
    EXPECT_FALSE(std::filesystem::exists("Hiscore.vrx.tmp"));
}

TEST_F(HiscoreTest, DirectoryThatIsGoneCannotBeWritten) {
    std::filesystem::create_directory("gone");
    std::filesystem::current_path("gone");
    std::filesystem::remove(scratch_.path() / "gone");
    EXPECT_FALSE(saveHiscores());
    EXPECT_TRUE(boxShown());
    std::filesystem::current_path(scratch_.path());
}

struct PositionCase {
    int32_t score;
    int32_t place;
};
class HiscorePositionTest : public HiscoreTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(HiscorePositionTest, EqualScoresEnterAbove) {
    EXPECT_EQ(findHiscorePosition(fighterTable, GetParam().score), GetParam().place);
}
INSTANTIATE_TEST_SUITE_P(Defaults, HiscorePositionTest,
                         ::testing::Values(PositionCase{20000, 0}, PositionCase{10000, 0}, PositionCase{9999, 1},
                                           PositionCase{7000, 3}, PositionCase{1000, 9}, PositionCase{999, 10},
                                           PositionCase{0, 10}, PositionCase{-5, 10}));

TEST_F(HiscoreTest, InsertPushesDownAndDropsTheLast) {
    std::strcpy(fighterTable.entries[3].name, "Third");
    std::strcpy(fighterTable.entries[9].name, "Last");
    const int32_t place = findHiscorePosition(fighterTable, 7000);
    insertHiscore(fighterTable, place, "Equal", 7000);
    EXPECT_STREQ(fighterTable.entries[3].name, "Equal");
    EXPECT_STREQ(fighterTable.entries[4].name, "Third");
    EXPECT_EQ(fighterTable.entries[4].score, 7000);
    EXPECT_EQ(fighterTable.entries[9].score, 2000);
    for (const HiscoreEntry& e : fighterTable.entries) EXPECT_STRNE(e.name, "Last");
}

TEST_F(HiscoreTest, ScoreEqualToTheLastReplacesIt) {
    std::strcpy(fighterTable.entries[9].name, "Last");
    insertHiscore(fighterTable, findHiscorePosition(fighterTable, 1000), "New", 1000);
    EXPECT_STREQ(fighterTable.entries[9].name, "New");
    EXPECT_STREQ(fighterTable.entries[8].name, "Vrillox");
    EXPECT_EQ(fighterTable.entries[8].score, 2000);
}

}  // namespace
}  // namespace vx
