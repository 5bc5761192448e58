/*
 * Checks that the two hiscore tables survive the trip to and from Hiscore.vrx, and that a save
 * never destroys a file it could not read or did not recognise. The tests change the global
 * fighterTable and teamTable, save, reset and load, then compare tables, raw file bytes, stderr
 * text and message boxes. The load leaves its verdict in hiscoreFile, and the next save acts on
 * it: it replaces a sound file, moves a damaged one aside first, and refuses an unreadable one. So
 * the order of reset, load and save matters in each test. Files are named relative to the current
 * directory, which is the fixture's scratch directory.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "hiscore/hiscores.h"
#include "platform/headless.h"
#include "tests/case_names.h"
#include "tests/platform/common/test_support.h"
#include "tests/screens/test_support.h"

namespace vx {
namespace {

using testing::asNobody;
using testing::Bytes;
using testing::fileBytes;
using testing::writeBytes;

// The file as the format describes it, built from the tables independently of
// the saver: name fields verbatim, then the score low byte first.
Bytes expectedFile() {
    Bytes bytes;
    for (const HiscoreTable* table : {&fighterTable, &teamTable})
        for (const HiscoreEntry& e : table->entries) {
            // The whole 64-byte field is copied, not just the text up to the NUL, so bytes left
            // behind the terminator are compared too.
            bytes.insert(bytes.end(), e.name, e.name + 64);
            // The file has 16 bits for a score, so larger ones are held at the top: 70000 becomes
            // 65535, stored as FF FF, instead of wrapping to 4464.
            const uint32_t stored = e.score > 0xFFFF ? 0xFFFF : uint32_t(e.score);
            bytes.push_back(uint8_t(stored));
            bytes.push_back(uint8_t(stored >> 8));
        }
    return bytes;
}

// A record: the name, a NUL, the tail, NULs to 64 bytes, the score low byte first.
Bytes record(const std::string& name, uint16_t score, const std::string& tail = "") {
    Bytes r(66, 0);
    // The cut at 64 lets a name of 64 characters fill the field and push its NUL out, which is how
    // the tests make a name without terminator. A shorter one such as "Ann" keeps its NUL at index
    // 3, with the tail starting at index 4.
    const std::string field = (name + '\0' + tail).substr(0, 64);
    std::memcpy(r.data(), field.data(), field.size());
    r[64] = uint8_t(score);
    r[65] = uint8_t(score >> 8);
    return r;
}

// Takes the left side by value, so the caller's bytes stay unchanged and records can be chained
// into a file in one expression.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Places first to last of one table, each name numbered by its place.
Bytes table(const std::string& name, int first, int last, uint16_t top, uint16_t step, bool numbered) {
    Bytes bytes;
    // The score follows from the place itself, not from the distance to first: places 2 to 9 with
    // top 10000 and step 1000 start at 8000. That lets a call supply just the defaults that remain
    // below some other records.
    for (int place = first; place <= last; ++place)
        bytes = bytes + record(numbered ? name + " " + std::to_string(place) : name, uint16_t(top - step * place));
    return bytes;
}

// The built-in tables as a file, from the rules: "Vrillox" and "Space Team",
// 10000 down to 1000.
Bytes defaultFile() { return table("Vrillox", 0, 9, 10000, 1000, false) + table("Space Team", 0, 9, 10000, 1000, false); }

// Each test starts from the built-in tables and a fresh headless platform, so tables, load verdict
// and message boxes of one test don't leak into the next.
class HiscoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetHiscoreState();
        plat::headless::reset();
    }
    void TearDown() override { resetHiscoreState(); }

    // Text and caption must both match, so some other box does not count as the report of a failed
    // save.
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
    // 8500 belongs between 9000 and 8000, hence place 2. Its record starts at byte 2 * 66 = 132,
    // with the score 0x2134 at bytes 196 (0x34) and 197 (0x21). The team table begins at byte 10 *
    // 66 = 660.
    insertHiscore(fighterTable, 2, "Ace", 8500);
    insertHiscore(teamTable, 9, "Duo", 1000);
    ASSERT_TRUE(saveHiscores());
    const Bytes file = fileBytes("Hiscore.vrx");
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

TEST_F(HiscoreTest, SavedTablesReadBackExactly) {
    // 60000 does not fit a signed 16-bit number, so this fails if the load ever reads the score as
    // signed. Both changed scores keep their table in descending order, without which the load
    // would reject the file.
    fighterTable.entries[0].score = 60000;
    teamTable.entries[9].score = 0;
    // "Renamed" and its NUL cover eight of the ten letters of "Space Team", so "am" stays behind
    // the terminator, and the memcmp below requires it to come back.
    std::strcpy(teamTable.entries[4].name, "Renamed");
    ASSERT_TRUE(saveHiscores());
    const HiscoreTable fighters = fighterTable, teams = teamTable;
    resetHiscoreState();
    ASSERT_TRUE(loadHiscores());
    EXPECT_EQ(hiscoreFile.found, HiscoreFileFound::Sound);
    EXPECT_EQ(std::memcmp(&fighters, &fighterTable, sizeof fighters), 0);
    EXPECT_EQ(std::memcmp(&teams, &teamTable, sizeof teams), 0);
}

TEST_F(HiscoreTest, LargeScoresKeepTheTopValue) {
    // In memory the score stays 70000; the limit applies when it is written. After the load it is
    // 65535, still above 11000, so a score of 11000 enters at place 1.
    insertHiscore(fighterTable, 0, "Great", 70000);
    ASSERT_TRUE(saveHiscores());
    const Bytes file = fileBytes("Hiscore.vrx");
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
    const Bytes file = fileBytes("Hiscore.vrx");
    // "Bo" and its NUL replace "Ale" of "Alexander" and leave "xander". The escape ends before the
    // x, so the literal holds ten bytes: two letters, a NUL, six letters and the closing NUL.
    const char expected[] = "Bo\0xander";
    EXPECT_EQ(std::memcmp(file.data(), expected, sizeof expected), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[66]), "Alexander");
    resetHiscoreState();
    ASSERT_TRUE(loadHiscores());
    EXPECT_STREQ(fighterTable.entries[0].name, "Bo");
    EXPECT_EQ(std::memcmp(fighterTable.entries[0].name, expected, sizeof expected), 0);
}

TEST_F(HiscoreTest, ShortFileGivesOnlyItsWholeRecords) {
    // Sound, and above the defaults that fill the places after them.
    const Bytes partial = record("Partial", 4242);
    writeBytes("Hiscore.vrx", record("One", 30000) + record("Two", 20000) + record("Three", 9000) +
                                  Bytes(partial.begin(), partial.begin() + 40));
    // The load reports success even though the file counts as damaged: 238 bytes hold three whole
    // records, which are used, and 40 bytes of a fourth, which are not. 9000 at place 2 is
    // accepted because the default after it at place 3 is 7000.
    ASSERT_TRUE(loadHiscores());
    EXPECT_STREQ(fighterTable.entries[2].name, "Three");
    EXPECT_EQ(fighterTable.entries[2].score, 9000);
    EXPECT_STREQ(fighterTable.entries[3].name, "Vrillox");
    EXPECT_EQ(fighterTable.entries[3].score, 7000);
    EXPECT_STREQ(teamTable.entries[0].name, "Space Team");
    // The partial record is still a damage: the file goes aside at the save.
    EXPECT_EQ(hiscoreFile.found, HiscoreFileFound::Damaged);
    EXPECT_STREQ(hiscoreFile.reason, "it ends inside a record");
}

TEST_F(HiscoreTest, NameWithoutTerminatorIsCutTo63Characters) {
    Bytes bytes = record(std::string(64, 'A'), 500);
    // The file is filled up to full size because a lone record of 500 would be followed by the
    // default 9000 at place 1, which breaks the descending order. Zero bytes give empty names with
    // score 0 instead.
    bytes.resize(1320, 0);
    writeBytes("Hiscore.vrx", bytes);
    ASSERT_TRUE(loadHiscores());
    EXPECT_EQ(std::string(fighterTable.entries[0].name), std::string(63, 'A'));
    EXPECT_EQ(fighterTable.entries[0].score, 500);
    EXPECT_STREQ(fighterTable.entries[1].name, "");  // the zero bytes of the rest of the file
    EXPECT_EQ(hiscoreFile.found, HiscoreFileFound::Sound);
    // Saved as held: the 63 characters and the NUL that cut them.
    ASSERT_TRUE(saveHiscores());
    bytes[63] = 0;
    EXPECT_EQ(fileBytes("Hiscore.vrx"), bytes);
}

TEST_F(HiscoreTest, OnlyARegularFileIsReadAndNothingElseIsWrittenOver) {
    std::filesystem::create_directory("Hiscore.vrx");
    EXPECT_FALSE(loadHiscores());
    std::filesystem::remove("Hiscore.vrx");
    // Opening a FIFO for reading normally blocks until a writer appears, so a load that opened it
    // plainly would hang here.
    ASSERT_EQ(mkfifo("Hiscore.vrx", 0600), 0);
    EXPECT_FALSE(loadHiscores());  // and does not wait for a writer
    EXPECT_STREQ(fighterTable.entries[0].name, "Vrillox");
    EXPECT_EQ(fighterTable.entries[0].score, 10000);
    EXPECT_EQ(hiscoreFile.found, HiscoreFileFound::Unreadable);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(saveHiscores());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Hiscore.vrx is not a regular file, so it is not written over.\n"
              "File access error: Could not Save Hiscores!\n");
    EXPECT_TRUE(boxShown());
    EXPECT_TRUE(std::filesystem::is_fifo("Hiscore.vrx"));
}

// An old file nobody may read, in a directory where it could be replaced:
// the defaults are shown, and the save refuses with a word why.
TEST_F(HiscoreTest, AFileThatCouldNotBeReadIsNeverWrittenOver) {
    const Bytes old = table("Reader", 0, 9, 900, 100, true) + table("Pair", 0, 9, 900, 100, true);
    writeBytes("Hiscore.vrx", old);
    ASSERT_EQ(chmod("Hiscore.vrx", 0), 0);
    // Everyone may create and rename files here, so directory rights cannot be what stops the
    // save. The refusal has to come from the failed read that the load remembered.
    ASSERT_EQ(chmod(".", 0777), 0);
    // Run without root's rights, since root can read a file of mode 000. The lambda folds its
    // findings into one bool, and the file itself is checked afterwards from outside.
    EXPECT_TRUE(asNobody([] {
        ::testing::internal::CaptureStderr();
        const bool loaded = loadHiscores();
        const bool defaults = std::strcmp(fighterTable.entries[0].name, "Vrillox") == 0;
        insertHiscore(fighterTable, 0, "Newcomer", 20000);
        const bool saved = saveHiscores();
        const std::string said = ::testing::internal::GetCapturedStderr();
        const auto& boxes = plat::headless::messageBoxes();
        return !loaded && defaults && !saved && boxes.size() == 1 && boxes[0].text == "Could not Save Hiscores!" &&
               said ==
                   "Hiscore.vrx could not be read (Permission denied), so it is not written over.\n"
                   "File access error: Could not Save Hiscores!\n";
    }));
    chmod(".", 0755);
    struct stat info {};
    ASSERT_EQ(stat("Hiscore.vrx", &info), 0);
    // A mode still at 0 shows that the save neither replaced the file nor opened it up. It is made
    // readable only after this check, to compare the bytes.
    EXPECT_EQ(info.st_mode & 07777, 0u);
    chmod("Hiscore.vrx", 0600);
    EXPECT_EQ(fileBytes("Hiscore.vrx"), old);
    EXPECT_FALSE(std::filesystem::exists("Hiscore.vrx.tmp"));
}

TEST_F(HiscoreTest, TheSaveKeepsTheModeOfTheFile) {
    writeBytes("Hiscore.vrx", defaultFile());
    // The file cannot be opened for writing by its owner, yet the save succeeds: it builds
    // Hiscore.vrx.tmp and puts that in place of the old file, which needs rights on the directory,
    // not on the file. The new file must then take over 0400.
    ASSERT_EQ(chmod("Hiscore.vrx", 0400), 0);
    ASSERT_TRUE(loadHiscores());
    insertHiscore(fighterTable, 0, "Newcomer", 20000);
    ASSERT_TRUE(saveHiscores());
    struct stat info {};
    ASSERT_EQ(stat("Hiscore.vrx", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0400u);
    EXPECT_EQ(fileBytes("Hiscore.vrx"), record("Newcomer", 20000) + table("Vrillox", 0, 8, 10000, 1000, false) +
                                            table("Space Team", 0, 9, 10000, 1000, false));
    // A new file: 0644 less the umask.
    std::filesystem::remove("Hiscore.vrx");
    const mode_t previous = umask(077);
    const bool saved = saveHiscores();
    // The mask belongs to the whole process, so it is put back before an assertion can leave the
    // test. With 077 set, 0644 loses its group and other bits and becomes 0600.
    umask(previous);
    ASSERT_TRUE(saved);
    ASSERT_EQ(stat("Hiscore.vrx", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(HiscoreTest, AFileOfMode000IsReadAndKeepsItsModeForRoot) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may read a file of mode 000";
    writeBytes("Hiscore.vrx", defaultFile());
    ASSERT_EQ(chmod("Hiscore.vrx", 0), 0);
    ASSERT_TRUE(loadHiscores());
    EXPECT_EQ(hiscoreFile.found, HiscoreFileFound::Sound);
    insertHiscore(teamTable, 9, "Pair", 1000);
    ASSERT_TRUE(saveHiscores());
    struct stat info {};
    ASSERT_EQ(stat("Hiscore.vrx", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0u);
    // "Pair" and its NUL cover the word "Space" of the default name, so " Team" remains in the
    // field and is expected in the file.
    EXPECT_EQ(fileBytes("Hiscore.vrx"), table("Vrillox", 0, 9, 10000, 1000, false) +
                                            table("Space Team", 0, 8, 10000, 1000, false) +
                                            record("Pair", 1000, " Team"));
}

// A file the game would not have written: what the load makes of it, what
// the first save writes, and the old bytes kept aside.
struct FileCase {
    // Shown by SCOPED_TRACE when a check fails, to tell which case of the loop it was.
    const char* what;
    Bytes before;
    const char* damage;  // nullptr for a file that is used and replaced
    Bytes after;
};

std::vector<FileCase> fileCases() {
    // Sound: names of codes 32..127, scores descending (equal allowed), a
    // NUL with left-overs after it, a byte 63 that is not 0.
    Bytes good = table("Pilot", 0, 9, 5000, 500, true) + table("Crew", 0, 9, 800, 80, true);
    // "Ann", its NUL, eight letters of "old name" and 51 NULs make 63 bytes, which puts the Z at
    // index 63. The score 3500 is what place 3 had before (5000 - 3 * 500), so the order stays
    // sound.
    const Bytes tail = record("Ann", 3500, std::string("old name") + std::string(51, '\0') + "Z");
    std::copy(tail.begin(), tail.end(), good.begin() + 3 * 66);
    EXPECT_EQ(good[3 * 66 + 63], 'Z');

    Bytes unsorted = good;
    unsorted[4 * 66 + 64] = 0xAD;  // place 4: 0x0DAD = 3501 > 3500 at place 3
    unsorted[4 * 66 + 65] = 0x0D;
    // Each copy differs from the sound file in a single byte, or in one name, so only that change
    // can decide the verdict. Codes 31 and 127 sit on either side of the lower and upper limit: 31
    // is refused, 127 accepted. Byte 40 of "Pilot 5" lies behind its NUL and is not part of the
    // name.
    Bytes byte200 = good, byte31 = good, byte127 = good, byte200AfterNul = good, byte200At63 = good;
    byte200[2 * 66 + 3] = 200;
    byte31[12 * 66] = 31;
    byte127[12 * 66] = 127;
    byte200AfterNul[5 * 66 + 40] = 200;
    Bytes noNul = good;
    std::fill(noNul.begin(), noNul.begin() + 64, 'A');
    Bytes noNulSaved = noNul;
    noNulSaved[63] = 0;
    // With 63 letters and no NUL, byte 63 still belongs to the name. Its 200 must make the file
    // damaged, although cutting the name to 63 characters would have dropped that byte.
    std::fill(byte200At63.begin() + 10 * 66, byte200At63.begin() + 10 * 66 + 63, 'B');
    byte200At63[10 * 66 + 63] = 200;

    // Random: a simple generator, checked to start with a code no name takes.
    Bytes random(1320);
    // A fixed seed gives the same bytes in each run. Unsigned arithmetic wraps by definition, and
    // the top eight bits of each state become the byte.
    uint32_t state = 12345;
    for (uint8_t& b : random) b = uint8_t((state = state * 1103515245u + 12345u) >> 24);
    EXPECT_GE(random[0], 128);

    const Bytes twoTop = record("Top", 30000) + record("Next", 20000);
    const Bytes twoTopSaved = twoTop + table("Vrillox", 2, 9, 10000, 1000, false) + table("Space Team", 0, 9, 10000, 1000, false);
    const Bytes fighters(good.begin(), good.begin() + 660);
    // Twelve records reach two places into the teams. Trio's 8000 equals the default at team place
    // 2, which is allowed, so the file remains sound.
    const Bytes twelve = fighters + record("Duo", 20000) + record("Trio", 8000);
    // Three equal scores are in order among themselves, but the default 7000 at place 3 follows
    // 42. The order is judged over the filled-up table, so this file is refused as a whole.
    const Bytes low = record("Low", 42) + record("Lower", 42) + record("Lowest", 42);
    const Bytes cut = record("Cut", 10000);
    // The 40 bytes end before the score at offset 64, so nothing of "Cut" may appear in the tables
    // or in the saved file.
    const Bytes partial = twoTop + Bytes(cut.begin(), cut.begin() + 40);
    // The letter x is a valid name code, so the length is what the expected reason names.
    Bytes large(10 * 1024 * 1024, 'x');

    const char* order = "its scores are not in descending order";
    const char* name = "a name holds a code outside 32..127";
    const char* longer = "it is longer than 1320 bytes";
    // Where several reasons apply, the expected one shows which wins: unsorted scores go before a
    // partial record. The order is judged for each table alone, so teams may score above fighters.
    // An empty file is sound and is saved as the full defaults.
    return {
        {"exact 1320, sound", good, nullptr, good},
        {"every score equal", table("Same", 0, 9, 700, 0, true) + table("Pair", 0, 9, 0, 0, true), nullptr,
         table("Same", 0, 9, 700, 0, true) + table("Pair", 0, 9, 0, 0, true)},
        {"teams above fighters", table("Low", 0, 9, 9, 1, true) + table("High", 0, 9, 60000, 1, true), nullptr,
         table("Low", 0, 9, 9, 1, true) + table("High", 0, 9, 60000, 1, true)},
        {"empty", {}, nullptr, defaultFile()},
        {"short, whole records above the defaults", twoTop, nullptr, twoTopSaved},
        {"short, into the teams", twelve, nullptr, twelve + table("Space Team", 2, 9, 10000, 1000, false)},
        {"short, whole records below the defaults", low, order, defaultFile()},
        {"short, a partial record", partial, "it ends inside a record", twoTopSaved},
        {"short, a partial record after unsorted ones", low + Bytes(20, 'p'), order, defaultFile()},
        {"1321 bytes", good + Bytes{'\n'}, longer, defaultFile()},
        {"10 MB", large, longer, defaultFile()},
        {"random bytes", random, name, defaultFile()},
        {"unsorted scores", unsorted, order, defaultFile()},
        {"a name with byte 200", byte200, name, defaultFile()},
        {"a team name with byte 31", byte31, name, defaultFile()},
        {"a team name with byte 127", byte127, nullptr, byte127},
        {"byte 200 after the NUL", byte200AfterNul, nullptr, byte200AfterNul},
        {"a name without NUL", noNul, nullptr, noNulSaved},
        {"a name without NUL, byte 200 at 63", byte200At63, name, defaultFile()},
    };
}

TEST_F(HiscoreTest, FilesTheGameWouldNotHaveWritten) {
    for (const FileCase& c : fileCases()) {
        SCOPED_TRACE(c.what);
        resetHiscoreState();
        plat::headless::reset();
        std::filesystem::remove("Hiscore.vrx");
        // A kept-aside file from the previous case would push this one to the name with .1, so
        // both files go before each round.
        std::filesystem::remove("Hiscore.vrx.damaged");
        writeBytes("Hiscore.vrx", c.before);
        // The return value tells whether the file was short enough to be taken in, not whether it
        // was sound: damaged files of up to 1320 bytes also give true.
        EXPECT_EQ(loadHiscores(), c.before.size() <= 1320);
        EXPECT_EQ(hiscoreFile.found, c.damage ? HiscoreFileFound::Damaged : HiscoreFileFound::Sound);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(saveHiscores());
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, c.damage ? std::string("Hiscore.vrx is not a hiscore file as this game writes it (") +
                                       c.damage + "): it is kept as Hiscore.vrx.damaged.\n"
                                 : "");
        EXPECT_EQ(fileBytes("Hiscore.vrx"), c.after);
        EXPECT_EQ(std::filesystem::exists("Hiscore.vrx.damaged"), c.damage != nullptr);
        if (c.damage) {
            EXPECT_EQ(fileBytes("Hiscore.vrx.damaged"), c.before);
        }
        EXPECT_TRUE(plat::headless::messageBoxes().empty());
        // Said once: the next save just replaces the new file.
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(saveHiscores());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(std::filesystem::exists("Hiscore.vrx.damaged.1"));
        EXPECT_EQ(fileBytes("Hiscore.vrx"), c.after);
    }
}

TEST_F(HiscoreTest, ADamagedFileNeverReplacesAnEarlierOne) {
    // Both names are taken, so the save has to go on counting to .2 and leave these two untouched.
    writeBytes("Hiscore.vrx.damaged", {'o', 'n', 'e'});
    writeBytes("Hiscore.vrx.damaged.1", {'t', 'w', 'o'});
    writeBytes("Hiscore.vrx", Bytes(1321, 'x'));
    EXPECT_FALSE(loadHiscores());
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(saveHiscores());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Hiscore.vrx is not a hiscore file as this game writes it (it is longer than 1320 bytes): "
              "it is kept as Hiscore.vrx.damaged.2.\n");
    EXPECT_EQ(fileBytes("Hiscore.vrx.damaged"), (Bytes{'o', 'n', 'e'}));
    EXPECT_EQ(fileBytes("Hiscore.vrx.damaged.1"), (Bytes{'t', 'w', 'o'}));
    EXPECT_EQ(fileBytes("Hiscore.vrx.damaged.2"), Bytes(1321, 'x'));
    EXPECT_EQ(fileBytes("Hiscore.vrx"), defaultFile());
}

TEST_F(HiscoreTest, ASaveThatFailsAfterTheKeepAsideSucceedsNextTime) {
    // The scores run from 900 down to 0, so the code 0xC8 in the names is the only reason to
    // refuse the file.
    const Bytes damaged = table("Odd\xc8", 0, 9, 900, 100, true);
    writeBytes("Hiscore.vrx", damaged);
    ASSERT_TRUE(loadHiscores());
    // A directory under the temporary name cannot be unlinked like a file, so the save fails after
    // the damaged file has already been moved. That leaves no Hiscore.vrx at all until the next
    // save.
    std::filesystem::create_directory("Hiscore.vrx.tmp");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(saveHiscores());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Hiscore.vrx is not a hiscore file as this game writes it (a name holds a code outside 32..127): "
              "it is kept as Hiscore.vrx.damaged.\n"
              "Hiscore.vrx cannot be saved: cannot remove the old Hiscore.vrx.tmp (Is a directory).\n"
              "File access error: Could not Save Hiscores!\n");
    EXPECT_FALSE(std::filesystem::exists("Hiscore.vrx"));
    std::filesystem::remove("Hiscore.vrx.tmp");
    // The file is aside once and for all: the next game over just saves.
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(saveHiscores());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(fileBytes("Hiscore.vrx"), defaultFile());
    EXPECT_EQ(fileBytes("Hiscore.vrx.damaged"), damaged);
    EXPECT_FALSE(std::filesystem::exists("Hiscore.vrx.damaged.1"));
}

TEST_F(HiscoreTest, ADamagedFileThatCannotBeKeptAsideIsNotWrittenOver) {
    const Bytes damaged = record("Bad\x01", 5) + record("Worse", 6);
    writeBytes("Hiscore.vrx", damaged);
    // Renaming needs write rights on the directory, not on the file, so taking them away blocks
    // the move aside. Root would ignore the mode, hence asNobody below.
    ASSERT_EQ(chmod(".", 0555), 0);
    EXPECT_TRUE(asNobody([] {
        ::testing::internal::CaptureStderr();
        const bool loaded = loadHiscores();
        const bool saved = saveHiscores();
        const std::string said = ::testing::internal::GetCapturedStderr();
        return loaded && !saved && plat::headless::messageBoxes().size() == 1 &&
               said ==
                   "Hiscore.vrx is not a hiscore file as this game writes it (a name holds a code outside 32..127); "
                   "it cannot be kept aside, so it is not written over: cannot rename Hiscore.vrx (Permission "
                   "denied).\n"
                   "File access error: Could not Save Hiscores!\n";
    }));
    chmod(".", 0755);
    EXPECT_EQ(fileBytes("Hiscore.vrx"), damaged);
    EXPECT_FALSE(std::filesystem::exists("Hiscore.vrx.damaged"));
}

// Every way of failing leaves the old file exactly as it was and says so.
class HiscoreSaveFailureTest : public HiscoreTest {
protected:
    void SetUp() override {
        HiscoreTest::SetUp();
        // Writes the defaults as the old file, then changes the table in memory. The two now
        // differ, so a save that got through by mistake would show up in the bytes.
        ASSERT_TRUE(saveHiscores());
        old_ = fileBytes("Hiscore.vrx");
        insertHiscore(fighterTable, 0, "Newcomer", 20000);
        // Starts the list of boxes anew, so one found later comes from the save under test.
        plat::headless::reset();
    }
    void expectOldFileKept() {
        EXPECT_TRUE(boxShown());
        EXPECT_EQ(fileBytes("Hiscore.vrx"), old_);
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
    // Passing the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error that the save can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is lowered, so the process may raise it again without special rights.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = saveHiscores();
    // Limit and handler are restored before the checks, since a failed assertion or any output to
    // a file would otherwise still run under them.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
    expectOldFileKept();
    EXPECT_FALSE(std::filesystem::exists("Hiscore.vrx.tmp"));
}

TEST_F(HiscoreSaveFailureTest, TargetCannotBeReplaced) {
    std::filesystem::remove("Hiscore.vrx");
    std::filesystem::create_directory("Hiscore.vrx");
    // With a file inside, the directory can be neither replaced by a rename nor removed as empty.
    // The temporary file is complete by then and must be cleaned up.
    std::ofstream("Hiscore.vrx/keep") << "x";
    EXPECT_FALSE(saveHiscores());
    EXPECT_TRUE(boxShown());
    EXPECT_TRUE(std::filesystem::is_directory("Hiscore.vrx"));
    EXPECT_FALSE(std::filesystem::exists("Hiscore.vrx.tmp"));
}

TEST_F(HiscoreSaveFailureTest, DirectoryWithoutWriteRights) {
    ASSERT_EQ(chmod(".", 0555), 0);
    // The box is looked for inside the same call as the save, so both are seen in the same
    // surroundings.
    const bool failedWithBox = asNobody([this] { return !saveHiscores() && boxShown(); });
    chmod(".", 0755);
    EXPECT_TRUE(failedWithBox);
    EXPECT_EQ(fileBytes("Hiscore.vrx"), old_);
    EXPECT_FALSE(std::filesystem::exists("Hiscore.vrx.tmp"));
}

TEST_F(HiscoreTest, DirectoryThatIsGoneCannotBeWritten) {
    std::filesystem::create_directory("gone");
    std::filesystem::current_path("gone");
    // The process still stands in the removed directory, where no file can be created any more.
    // The full path is needed here and for the way back, because relative names no longer lead
    // anywhere.
    std::filesystem::remove(scratch_.path() / "gone");
    EXPECT_FALSE(saveHiscores());
    EXPECT_TRUE(boxShown());
    std::filesystem::current_path(scratch_.path());
}

struct PositionCase {
    int32_t score;
    int32_t place;
};
// Lets GoogleTest print the parameter of a failing case as words instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const PositionCase& c) {
    return out << "score " << c.score << " enters at " << c.place;
}
class HiscorePositionTest : public HiscoreTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(HiscorePositionTest, EqualScoresEnterAbove) {
    // The place is the first whose score is not above the new one: 7000 stops at place 3, which
    // holds 7000, while 9999 passes 10000 and stops at 1. A result of 10 lies past the table and
    // means no entry, as for 999 and -5.
    EXPECT_EQ(findHiscorePosition(fighterTable, GetParam().score), GetParam().place);
}
INSTANTIATE_TEST_SUITE_P(Defaults, HiscorePositionTest,
                         ::testing::Values(PositionCase{20000, 0}, PositionCase{10000, 0}, PositionCase{9999, 1},
                                           PositionCase{7000, 3}, PositionCase{1000, 9}, PositionCase{999, 10},
                                           PositionCase{0, 10}, PositionCase{-5, 10}), testing::CaseName());

TEST_F(HiscoreTest, InsertPushesDownAndDropsTheLast) {
    std::strcpy(fighterTable.entries[3].name, "Third");
    std::strcpy(fighterTable.entries[9].name, "Last");
    // 7000 equals place 3, so the new entry takes it, places 3 to 8 move to 4 to 9, and the old
    // place 9 falls out. The last score is then 2000, which was at place 8.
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
    // 1000 ties with place 9, the lowest that still enters. Nothing lies below to be pushed down,
    // so only that entry changes.
    insertHiscore(fighterTable, findHiscorePosition(fighterTable, 1000), "New", 1000);
    EXPECT_STREQ(fighterTable.entries[9].name, "New");
    EXPECT_STREQ(fighterTable.entries[8].name, "Vrillox");
    EXPECT_EQ(fighterTable.entries[8].score, 2000);
}

}  // namespace
}  // namespace vx
