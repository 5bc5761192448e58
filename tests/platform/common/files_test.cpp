/*
 * Exercises the plat file functions on real files: reading under a size limit, replacing through a
 * temporary file, setting a damaged file aside, listing, removing and making directories. Tests
 * use short relative names, so they count on the fixture's scratch directory being the current
 * one. The usual course is to prepare names of several kinds, make the call, then check the
 * result, the wording of the reason and what is left on disk. Where rights matter the call runs
 * through asNobody, since root passes over permission bits.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/platform/common/test_support.h"
#include "tests/screens/test_support.h"

namespace vx {
namespace {

using testing::asNobody;
using testing::Bytes;
using testing::fileBytes;
using testing::writeBytes;

// Uses lstat, so a link would report its own mode and not its target's. The mask drops the file
// type and keeps the permission and set-id bits. A failed lstat gives 07777, which no test here
// expects, so a missing file fails the comparison.
mode_t modeOf(const char* path) {
    struct stat info {};
    return lstat(path, &info) == 0 ? info.st_mode & 07777 : 07777;
}

class FileTest : public ::testing::Test {
protected:
    testing::ScratchDirectory scratch_;
    // Starts with bytes in it, so that a read which leaves the caller's buffer alone does not pass
    // for one that emptied it.
    std::vector<uint8_t> out_{1, 2, 3};
    std::string reason_;
};

TEST_F(FileTest, ReadTellsTheOutcomesApart) {
    // 1320 bytes is exactly the limit passed below and must still be read; 1321 is the smallest
    // length that must not be.
    const Bytes exact(1320, 'x');
    writeBytes("exact", exact);
    writeBytes("over", Bytes(1321, 'x'));
    writeBytes("empty", {});
    std::filesystem::create_directory("dir");
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    std::filesystem::create_symlink("exact", "link");
    std::filesystem::create_symlink("nowhere", "dangling");
    // Binding is what creates the socket's name on disk. The descriptor plays no other part and is
    // closed after the loop.
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "socket");
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        const char* path;
        plat::FileRead outcome;
        size_t size;
    } const cases[] = {
        {"missing", plat::FileRead::Missing, 0},     {"dangling", plat::FileRead::Missing, 0},
        {"exact", plat::FileRead::Read, 1320},       {"link", plat::FileRead::Read, 1320},
        {"empty", plat::FileRead::Read, 0},          {"over", plat::FileRead::TooLarge, 0},
        {"dir", plat::FileRead::NotRegular, 0},      {"fifo", plat::FileRead::NotRegular, 0},
        {"socket", plat::FileRead::NotRegular, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Refilled for each case: a size of 0 after a refusal then proves that this call cleared
        // the buffer, not an earlier one.
        out_ = {1, 2, 3};
        EXPECT_EQ(plat::readFile(c.path, 1320, out_, reason_), c.outcome);
        EXPECT_EQ(out_.size(), c.size);
        // The reason must be empty exactly on success. As "exact" follows "dangling", this also
        // shows that a good read wipes the reason left by the failure before it.
        EXPECT_EQ(reason_.empty(), c.outcome == plat::FileRead::Read) << reason_;
    }
    close(sock);
    ASSERT_EQ(plat::readFile("exact", 1320, out_, reason_), plat::FileRead::Read);
    EXPECT_EQ(out_, exact);
    EXPECT_EQ(reason_, "");
    EXPECT_EQ(plat::readFile("over", 1320, out_, reason_), plat::FileRead::TooLarge);
    EXPECT_EQ(reason_, "it is longer than 1320 bytes");
    // The bound is the caller's: the same file within a larger one.
    EXPECT_EQ(plat::readFile("over", 2000, out_, reason_), plat::FileRead::Read);
    EXPECT_EQ(out_.size(), 1321u);
}

TEST_F(FileTest, AFileOfUnknownSizeIsReadToItsEndAndStillBounded) {
    // Files under /proc are regular but tell a size of 0.
    const Bytes expected = fileBytes("/proc/self/cmdline");
    ASSERT_GT(expected.size(), 20u);
    ASSERT_EQ(plat::readFile("/proc/self/cmdline", 1 << 20, out_, reason_), plat::FileRead::Read) << reason_;
    EXPECT_EQ(out_, expected);
    ASSERT_EQ(plat::readFile("/proc/self/cmdline", expected.size(), out_, reason_), plat::FileRead::Read);
    EXPECT_EQ(out_, expected);
    // One byte below the true length. A check against the reported size would let this through, so
    // the limit has to hold for the bytes actually read, and those already gathered must be
    // dropped.
    EXPECT_EQ(plat::readFile("/proc/self/cmdline", expected.size() - 1, out_, reason_), plat::FileRead::TooLarge);
    EXPECT_TRUE(out_.empty());
}

TEST_F(FileTest, ReadWithoutPermissionIsUnreadable) {
    writeBytes("secret", Bytes(66, 'x'));
    ASSERT_EQ(chmod("secret", 0), 0);
    // Lets other users search the directory, so that the refusal comes from the file's own mode of
    // 0 and not from the path to it.
    ASSERT_EQ(chmod(".", 0755), 0);
    EXPECT_TRUE(asNobody([] {
        std::vector<uint8_t> out;
        std::string reason;
        return plat::readFile("secret", 1320, out, reason) == plat::FileRead::Unreadable && out.empty() &&
               reason == "Permission denied";
    }));
}

TEST_F(FileTest, ReplaceCreatesANewFileWithTheUsualMode) {
    const Bytes data = {'n', 'e', 'w', 0, 0xFF};
    // The umask belongs to the whole process, so it is put back before the first ASSERT, which
    // could leave the test early.
    const mode_t previous = umask(027);
    const bool replaced = plat::replaceFile("fresh", data.data(), data.size(), reason_);
    umask(previous);
    ASSERT_TRUE(replaced) << reason_;
    EXPECT_EQ(fileBytes("fresh"), data);
    EXPECT_EQ(modeOf("fresh"), 0640u);  // 0644 less 027
    EXPECT_FALSE(std::filesystem::exists("fresh.tmp"));
}

TEST_F(FileTest, ReplaceKeepsTheModeOfTheFileItReplaces) {
    // Modes 0 and 0444 forbid writing to the old file. Replacing must still work, because putting
    // a new file under the name needs rights on the directory, not on the file.
    for (const mode_t mode : {0600u, 0u, 0755u, 0444u}) {
        SCOPED_TRACE(mode);
        std::filesystem::remove("kept");
        writeBytes("kept", Bytes(10, 'o'));
        ASSERT_EQ(chmod("kept", mode), 0);
        const Bytes data(1320, 'n');
        ASSERT_TRUE(plat::replaceFile("kept", data.data(), data.size(), reason_)) << reason_;
        EXPECT_EQ(modeOf("kept"), mode);
        // Mode 0 would keep an ordinary user from reading the file back, so it is opened up once
        // the mode has been checked.
        chmod("kept", 0600);
        EXPECT_EQ(fileBytes("kept"), data);
    }
}

TEST_F(FileTest, ReplaceInAnotherDirectoryUsesATemporaryFileBesideIt) {
    std::filesystem::create_directory("sub");
    writeBytes("sub/file", Bytes(3, 'o'));
    const Bytes data(7, 'n');
    ASSERT_TRUE(plat::replaceFile("sub/file", data.data(), data.size(), reason_)) << reason_;
    EXPECT_EQ(fileBytes("sub/file"), data);
    // The iterator skips "." and "..", so a count of 1 means the file alone, with no temporary one
    // left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("sub"), {}), 1);
}

TEST_F(FileTest, ALeftOverTemporaryFileIsNeverWrittenThrough) {
    writeBytes("victim", Bytes(4, 'v'));
    // Simply opening file.tmp for writing would follow this link and overwrite victim. The old
    // name has to go before a new file is made under it.
    std::filesystem::create_symlink("victim", "file.tmp");
    const Bytes data(5, 'n');
    ASSERT_TRUE(plat::replaceFile("file", data.data(), data.size(), reason_)) << reason_;
    EXPECT_EQ(fileBytes("victim"), Bytes(4, 'v'));
    EXPECT_EQ(fileBytes("file"), data);
    // A left-over plain file with another mode gives way to a file of the right one.
    writeBytes("other.tmp", Bytes(9, 'x'));
    chmod("other.tmp", 0777);
    const mode_t previous = umask(022);
    ASSERT_TRUE(plat::replaceFile("other", data.data(), data.size(), reason_)) << reason_;
    umask(previous);
    // Neither the 0777 of the left-over nor its nine bytes may show in the result: 0644 less 022
    // is still 0644.
    EXPECT_EQ(modeOf("other"), 0644u);
    EXPECT_EQ(fileBytes("other"), data);
}

TEST_F(FileTest, ALinkIsReplacedNotFollowed) {
    writeBytes("target", Bytes(4, 't'));
    std::filesystem::create_symlink("target", "link");
    const Bytes data(6, 'n');
    ASSERT_TRUE(plat::replaceFile("link", data.data(), data.size(), reason_)) << reason_;
    EXPECT_FALSE(std::filesystem::is_symlink("link"));
    EXPECT_EQ(fileBytes("link"), data);
    EXPECT_EQ(fileBytes("target"), Bytes(4, 't'));
}

TEST_F(FileTest, OnlyARegularFileIsReplaced) {
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    std::filesystem::create_directory("dir");
    const Bytes data(6, 'n');
    EXPECT_FALSE(plat::replaceFile("fifo", data.data(), data.size(), reason_));
    EXPECT_EQ(reason_, "fifo is not a regular file");
    EXPECT_FALSE(plat::replaceFile("dir", data.data(), data.size(), reason_));
    EXPECT_EQ(reason_, "dir is not a regular file");
    EXPECT_TRUE(std::filesystem::is_fifo("fifo"));
    EXPECT_TRUE(std::filesystem::is_directory("dir"));
    // No temporary file may appear either, so the kind of the target has to be settled before
    // anything is created, or the leavings cleared up.
    EXPECT_FALSE(std::filesystem::exists("fifo.tmp"));
    EXPECT_FALSE(std::filesystem::exists("dir.tmp"));
}

TEST_F(FileTest, ReplaceInADirectoryWithoutWriteRightsFails) {
    writeBytes("file", Bytes(3, 'o'));
    // Read and search but no write: the old file can still be found, while creating file.tmp next
    // to it fails.
    ASSERT_EQ(chmod(".", 0555), 0);
    EXPECT_TRUE(asNobody([] {
        const Bytes data(6, 'n');
        std::string reason;
        return !plat::replaceFile("file", data.data(), data.size(), reason) &&
               reason == "cannot create file.tmp (Permission denied)";
    }));
    chmod(".", 0755);
    EXPECT_EQ(fileBytes("file"), Bytes(3, 'o'));
    EXPECT_FALSE(std::filesystem::exists("file.tmp"));
}

TEST_F(FileTest, KeepAsideTakesTheFirstFreeName) {
    writeBytes("f", Bytes(5, 'a'));
    std::string name;
    ASSERT_TRUE(plat::keepAside("f", name, reason_)) << reason_;
    EXPECT_EQ(name, "f.damaged");
    EXPECT_FALSE(std::filesystem::exists("f"));
    EXPECT_EQ(fileBytes("f.damaged"), Bytes(5, 'a'));

    // Taken: a file and a link to nowhere, which neither may replace.
    std::filesystem::create_symlink("nowhere", "f.damaged.1");
    writeBytes("f", Bytes(6, 'b'));
    ASSERT_TRUE(plat::keepAside("f", name, reason_)) << reason_;
    EXPECT_EQ(name, "f.damaged.2");
    EXPECT_EQ(fileBytes("f.damaged"), Bytes(5, 'a'));
    EXPECT_TRUE(std::filesystem::is_symlink("f.damaged.1"));
    EXPECT_EQ(fileBytes("f.damaged.2"), Bytes(6, 'b'));

    // The second call moved f away, so there is nothing to rename. The name must come back empty
    // and not still say "f.damaged.2".
    EXPECT_FALSE(plat::keepAside("f", name, reason_));
    EXPECT_EQ(reason_, "cannot rename f (No such file or directory)");
    EXPECT_EQ(name, "");
}

TEST_F(FileTest, ListsRegularFilesBySuffixAndRemovesThem) {
    std::filesystem::create_directory("d");
    writeBytes("d/a.vrxreplay", {'a'});
    writeBytes("d/b.vrxreplay", {'b'});
    // The near misses: the suffix not at the end, the suffix without its dot, a directory with a
    // matching name, and a link to a regular file that would otherwise count.
    writeBytes("d/c.vrxreplay.tmp", {'c'});
    writeBytes("d/vrxreplay", {'s'});
    std::filesystem::create_directory("d/e.vrxreplay");
    std::filesystem::create_symlink("a.vrxreplay", "d/f.vrxreplay");
    std::vector<std::string> names = {"stale"};
    ASSERT_TRUE(plat::listFiles("d", ".vrxreplay", names));
    // A directory gives its entries in no fixed order, so they are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.vrxreplay", "b.vrxreplay"}));
    // names still holds the two entries found above; a failed listing must empty it.
    EXPECT_FALSE(plat::listFiles("nowhere", ".vrxreplay", names));
    EXPECT_TRUE(names.empty());

    EXPECT_TRUE(plat::removeFile("d/a.vrxreplay"));
    EXPECT_FALSE(std::filesystem::exists("d/a.vrxreplay"));
    EXPECT_FALSE(plat::removeFile("d/a.vrxreplay"));
}

TEST_F(FileTest, MakesADirectoryOnceAndNeverOverAFile) {
    EXPECT_TRUE(plat::makeDirectory("replays"));
    EXPECT_TRUE(std::filesystem::is_directory("replays"));
    // A directory that is already there counts as success, so callers may ask each time. A plain
    // file in the way does not, and missing parents are not created.
    EXPECT_TRUE(plat::makeDirectory("replays"));
    writeBytes("plain", {'x'});
    EXPECT_FALSE(plat::makeDirectory("plain"));
    EXPECT_FALSE(plat::makeDirectory("no/such/parent"));
}

}  // namespace
}  // namespace vx
