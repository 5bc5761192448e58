// The names F12 gives its pictures: the first free vrillox-NNNN.png, taken by
// creating the file exclusively, so that nothing is replaced or followed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/common/png_writer.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// Tries createScreenshotFile in a fresh temporary directory, passed as an open descriptor, and
// writePngToDescriptor on a temporary file and on a device that is always full. The directory is
// first filled with files and links, next then asks for a name, and the directory is read back to
// show that the old entries are untouched.
std::string numbered(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "vrillox-%04d.png", number);
    return name;
}

// A file that cannot be opened reads as "", just like an empty one, so files whose survival is
// checked hold some text.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Owns the directory and its descriptor. SetUp and TearDown can be called again in pairs within a
// test to get an empty directory.
class ScreenshotFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char pattern[] = "/tmp/vrillox-shots.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
    }
    void TearDown() override {
        if (fd >= 0) close(fd);
        std::error_code ignored;
        // The error_code form does not throw, even if a test has already removed the directory.
        std::filesystem::remove_all(dir, ignored);
    }
    void put(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name) << text; }
    // The name createScreenshotFile makes, or "" with the errno it gave.
    std::string next(int* error = nullptr) {
        std::string name;
        const int file = plat::sdl::createScreenshotFile(fd, name);
        // errno is read at once, before another call can change it.
        if (error) *error = file < 0 ? errno : 0;
        if (file < 0) return "";
        // Only the descriptor is closed; the file stays, so a second call must find the next
        // number.
        close(file);
        return name;
    }

    std::string dir;
    int fd = -1;
};

TEST_F(ScreenshotFile, TheFirstFreeNumberIsTakenAndNothingIsReplaced) {
    struct Case {
        std::vector<int> files;      // numbers present as files
        std::vector<int> dangling;   // numbers present as links to nowhere
        std::string expected;
    };
    // The lowest gap wins, not the number after the highest: 1 and 3 give 2, and 9999 alone gives
    // 1. A link to nowhere counts as taken, so a link at 1 with files 2 and 3 gives 4.
    const Case cases[] = {
        {{}, {}, "vrillox-0001.png"},
        {{1, 2, 3}, {}, "vrillox-0004.png"},
        {{1, 2, 3}, {4}, "vrillox-0005.png"},
        {{1, 3}, {}, "vrillox-0002.png"},
        {{2, 3}, {1}, "vrillox-0004.png"},
        {{9999}, {}, "vrillox-0001.png"},
    };
    for (const Case& c : cases) {
        // SetUp has already run once for the test, so its directory is removed before each case
        // makes its own.
        TearDown();
        SetUp();
        for (int n : c.files) put(numbered(n), "old " + numbered(n));
        for (int n : c.dangling) ASSERT_EQ(symlink((dir + "/target-" + numbered(n)).c_str(), (dir + "/" + numbered(n)).c_str()), 0);
        EXPECT_EQ(next(), c.expected) << "case expecting " << c.expected;
        struct stat made{};
        // lstat looks at the entry itself, so a link under this name would not pass as a regular
        // file.
        if (lstat((dir + "/" + c.expected).c_str(), &made) == 0) {
            EXPECT_TRUE(S_ISREG(made.st_mode));
            EXPECT_EQ(made.st_size, 0);
        } else {
            ADD_FAILURE() << c.expected << " was not made";
        }
        for (int n : c.files) EXPECT_EQ(contents(dir + "/" + numbered(n)), "old " + numbered(n));
        for (int n : c.dangling) {
            struct stat link{};
            ASSERT_EQ(lstat((dir + "/" + numbered(n)).c_str(), &link), 0);
            EXPECT_TRUE(S_ISLNK(link.st_mode)) << numbered(n) << " is no longer a link";
            // Creating a file through the dangling link would have made its target appear.
            EXPECT_NE(access((dir + "/target-" + numbered(n)).c_str(), F_OK), 0) << "the link was followed";
        }
    }
}

// %04d sets a minimum width, not a maximum, so 10000 simply prints five digits.
TEST_F(ScreenshotFile, PastNineThousandNineHundredNinetyNineTheNumbersGrowLonger) {
    for (int n = 1; n <= 9999; ++n) put(numbered(n), "");
    put(numbered(9999), "the last four-digit picture");
    EXPECT_EQ(next(), "vrillox-10000.png");
    EXPECT_EQ(next(), "vrillox-10001.png");
    EXPECT_EQ(contents(dir + "/vrillox-9999.png"), "the last four-digit picture");
}

TEST_F(ScreenshotFile, ADirectoryWhereNothingCanBeMadeGivesTheReason) {
    // The descriptor still refers to the removed directory, and creating a file in it fails with
    // ENOENT.
    ASSERT_EQ(rmdir(dir.c_str()), 0);
    int error = 0;
    EXPECT_EQ(next(&error), "");
    EXPECT_EQ(error, ENOENT);
}

TEST(PngToDescriptor, WritesThePictureAndReportsAFullDevice) {
    char path[] = "/tmp/vrillox-png.XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    const uint8_t rgb[2 * 3 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_TRUE(plat::writePngToDescriptor(file, 3, 2, rgb));
    const std::string png = contents(path);
    // Unlinked before the assertions, so a failing one leaves no file behind.
    unlink(path);
    // 33 bytes are the 8-byte signature and the 25-byte header chunk: length 4, type 4, data 13
    // and checksum 4.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The header chunk: width 3, height 2, 8 bits, RGB.
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // The explicit length of 10 keeps the zero bytes, at which a plain C string would end.
    EXPECT_EQ(png.substr(16, 10), std::string("\0\0\0\x03\0\0\0\x02\x08\x02", 10));
    // writePngToDescriptor closes the descriptor itself, on failure as well, so a caller must not
    // close it again.
    EXPECT_EQ(fcntl(file, F_GETFD), -1) << "the descriptor was left open";

    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    errno = 0;
    EXPECT_FALSE(plat::writePngToDescriptor(full, 3, 2, rgb));
    // The reason must survive that close for the caller to report it.
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(fcntl(full, F_GETFD), -1);
}

}  // namespace
