// The tables and "Hiscore.vrx": twenty records of a 64-byte name field and a
// 16-bit little-endian score, fighters first, then teams.
#include "hiscore/hiscores.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace vx {

namespace {

constexpr HiscoreTable defaultTable(const char* name) {
    HiscoreTable table{};
    for (int place = 0; place < 10; ++place) {
        for (int i = 0; name[i]; ++i) table.entries[place].name[i] = name[i];
        table.entries[place].score = 10000 - 1000 * place;
    }
    return table;
}
constexpr HiscoreTable kDefaultFighters = defaultTable("Vrillox");
constexpr HiscoreTable kDefaultTeams = defaultTable("Space Team");

}  // namespace

HiscoreTable fighterTable = kDefaultFighters;
HiscoreTable teamTable = kDefaultTeams;

namespace {

constexpr const char* kFileName = "Hiscore.vrx";
constexpr const char* kTempName = "Hiscore.vrx.tmp";
constexpr size_t kRecordSize = 66;
constexpr size_t kFileSize = 20 * kRecordSize;

HiscoreEntry& record(int i) { return i < 10 ? fighterTable.entries[i] : teamTable.entries[i - 10]; }

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The new contents go to a temporary file beside the old one, which the
// rename replaces only once every byte is known to be on disk.
bool replaceFile(const uint8_t* data, size_t size) {
    const int fd = ::open(kTempName, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = writeAll(fd, data, size);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(kTempName, kFileName) == 0;
    if (!ok) {
        ::unlink(kTempName);
        return false;
    }
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    ok = ::fsync(dir) == 0;
    ok = ::close(dir) == 0 && ok;
    return ok;
}

}  // namespace

void resetHiscoreState() {
    fighterTable = kDefaultFighters;
    teamTable = kDefaultTeams;
}

void readHiscoreRecords(const uint8_t* data, size_t size) {
    const size_t count = size / kRecordSize < 20 ? size / kRecordSize : 20;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = data + i * kRecordSize;
        HiscoreEntry& entry = record(int(i));
        std::memcpy(entry.name, r, sizeof entry.name);
        entry.name[sizeof entry.name - 1] = '\0';  // a name without its NUL ends at 63 characters
        entry.score = int32_t(r[64]) | int32_t(r[65]) << 8;
    }
}

// Takes only whole records of a regular file; whatever the file lacks keeps
// what the tables held.
bool loadHiscores() {
    // Non-blocking, so that a FIFO of that name cannot hang the start.
    const int fd = ::open(kFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    uint8_t data[kFileSize];
    size_t got = 0;
    while (got < kFileSize) {
        const ssize_t n = ::read(fd, data + got, kFileSize - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    readHiscoreRecords(data, got);
    return true;
}

bool saveHiscores() {
    uint8_t data[kFileSize];
    for (int i = 0; i < 20; ++i) {
        const HiscoreEntry& entry = record(i);
        uint8_t* r = data + size_t(i) * kRecordSize;
        std::memcpy(r, entry.name, sizeof entry.name);
        // 16 bits hold the score; a larger one keeps the top value rather than
        // wrapping below poorer games.
        const int32_t score = entry.score < 0 ? 0 : entry.score > 0xFFFF ? 0xFFFF : entry.score;
        r[64] = uint8_t(score & 0xFF);
        r[65] = uint8_t(score >> 8);
    }
    if (!replaceFile(data, sizeof data)) {
        plat::messageBox("Could not Save Hiscores!", "File access error");
        return false;
    }
    return true;
}

int32_t findHiscorePosition(const HiscoreTable& table, int32_t score) {
    int32_t place = 0;
    while (place < 10 && table.entries[place].score > score) ++place;
    return place;
}

void insertHiscore(HiscoreTable& table, int32_t place, const char* name, int32_t score) {
    if (place < 0 || place > 9) return;
    for (int32_t k = 8; k >= place; --k) table.entries[k + 1] = table.entries[k];
    HiscoreEntry& entry = table.entries[place];
    // Up to and including the NUL; the bytes after it stay as they were.
    const size_t n = strnlen(name, sizeof entry.name - 1);
    std::memcpy(entry.name, name, n);
    entry.name[n] = '\0';
    entry.score = score;
}

}  // namespace vx
