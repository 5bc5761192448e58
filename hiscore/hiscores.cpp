// The tables and "Hiscore.vrx": twenty records of a 64-byte name field and a
// 16-bit little-endian score, fighters first, then teams.
#include "hiscore/hiscores.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/frame_outputs.h"
#include "platform/platform.h"

namespace vx {

namespace {

// The table starts zeroed, so each copied name already has its NUL. Scores run from 10000 at place
// 0 down to 1000 at place 9.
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
HiscoreFileRecord hiscoreFile = {};

namespace {

constexpr const char* kFileName = "Hiscore.vrx";
// 64 bytes of name and 2 of score; twenty such records make 1320 bytes.
constexpr size_t kRecordSize = 66;
constexpr size_t kFileSize = 20 * kRecordSize;
static_assert(kFileSize == kHiscoreFileSize);

// A reason too long for its field is cut short, still with its NUL.
void noteFile(HiscoreFileFound found, const std::string& reason) {
    hiscoreFile.found = found;
    std::snprintf(hiscoreFile.reason, sizeof hiscoreFile.reason, "%s", reason.c_str());
}

// The player hears of a failed save from the box; stderr also gets why.
bool saveFailed(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    plat::messageBox("Could not Save Hiscores!", "File access error");
    return false;
}

}  // namespace

// Only the codes the name editor takes.
bool soundHiscoreName(const uint8_t* field) {
    // Stops at the first NUL or after 64 bytes, so a field without a NUL is not read past its end.
    // An empty name passes, and bytes after the NUL are not judged.
    for (size_t i = 0; i < sizeof(HiscoreEntry::name) && field[i] != 0; ++i)
        if (field[i] < 32 || field[i] > 127) return false;
    return true;
}

// Equal neighbours are in order; only a rise fails.
bool descendingHiscores(const HiscoreTable& table) {
    for (int place = 1; place < 10; ++place)
        if (table.entries[place].score > table.entries[place - 1].score) return false;
    return true;
}

void resetHiscoreState() {
    fighterTable = kDefaultFighters;
    teamTable = kDefaultTeams;
    hiscoreFile = {};
}

// Null means the bytes were taken whole. Text is returned on refusal, but also for a file that
// ends inside a record, whose whole records are still taken: 700 bytes hold ten records and 40
// bytes more, so the fighters are replaced and the teams stay.
const char* readHiscoreRecords(const uint8_t* data, size_t size) {
    if (size > kFileSize) return "it is longer than 1320 bytes";
    // Work on copies, so that a refusal halfway leaves the live tables untouched. They start from
    // the current tables to fill the places a short file lacks.
    HiscoreTable tables[2] = {fighterTable, teamTable};
    for (size_t i = 0; i < size / kRecordSize; ++i) {
        const uint8_t* r = data + i * kRecordSize;
        if (!soundHiscoreName(r)) return "a name holds a code outside 32..127";
        // Record 13, for instance, is entry 3 of the team table.
        HiscoreEntry& entry = tables[i / 10].entries[i % 10];
        std::memcpy(entry.name, r, sizeof entry.name);
        // Only a name without its NUL is cut, at 63 characters; the bytes
        // after a NUL are kept as they are.
        if (!std::memchr(entry.name, 0, sizeof entry.name)) entry.name[sizeof entry.name - 1] = '\0';
        // Low byte first: 0x10 then 0x27 is 0x2710, or 10000.
        entry.score = int32_t(r[64]) | int32_t(r[65]) << 8;
    }
    // The places a short file does not reach count in the order too.
    if (!descendingHiscores(tables[0]) || !descendingHiscores(tables[1]))
        return "its scores are not in descending order";
    fighterTable = tables[0];
    teamTable = tables[1];
    return size % kRecordSize != 0 ? "it ends inside a record" : nullptr;
}

// True means that bytes were read, not that they were accepted; hiscoreFile tells which. A later
// save acts on what is noted here.
bool loadHiscores() {
    hiscoreFile = {};
    std::vector<uint8_t> bytes;
    std::string reason;
    switch (plat::readFile(kFileName, kFileSize, bytes, reason)) {
        case plat::FileRead::Read:
            break;
        // No file is no fault: the record stays cleared, and a save may create the file.
        case plat::FileRead::Missing:
            return false;
        case plat::FileRead::TooLarge:
            noteFile(HiscoreFileFound::Damaged, reason);
            return false;
        case plat::FileRead::NotRegular:
            noteFile(HiscoreFileFound::Unreadable, "is not a regular file");
            return false;
        case plat::FileRead::Unreadable:
            noteFile(HiscoreFileFound::Unreadable, "could not be read (" + reason + ")");
            return false;
    }
    const char* damage = readHiscoreRecords(bytes.data(), bytes.size());
    if (damage)
        noteFile(HiscoreFileFound::Damaged, damage);
    else
        hiscoreFile.found = HiscoreFileFound::Sound;
    return true;
}

bool saveHiscores() {
    uint8_t data[kFileSize];
    for (int i = 0; i < 20; ++i) {
        const HiscoreEntry& entry = i < 10 ? fighterTable.entries[i] : teamTable.entries[i - 10];
        uint8_t* r = data + size_t(i) * kRecordSize;
        std::memcpy(r, entry.name, sizeof entry.name);
        // 16 bits hold the score; a larger one keeps the top value rather than
        // wrapping below poorer games.
        const int32_t score = entry.score < 0 ? 0 : entry.score > 0xFFFF ? 0xFFFF : entry.score;
        r[64] = uint8_t(score & 0xFF);
        r[65] = uint8_t(score >> 8);
    }
    // When the bytes are held, nothing is written here and the save counts as done.
    if (holdHiscoreBytes(data)) return true;
    return writeHiscoreBytes(data);
}

// data must be kFileSize bytes long. What loading found decides the path: an unreadable file is
// never written over, a damaged one is first kept aside, and otherwise the file is replaced at
// once.
bool writeHiscoreBytes(const uint8_t* data) {
    const std::string name = kFileName;
    std::string reason;
    if (hiscoreFile.found == HiscoreFileFound::Unreadable)
        return saveFailed(name + " " + hiscoreFile.reason + ", so it is not written over.");
    if (hiscoreFile.found == HiscoreFileFound::Damaged) {
        const std::string damage = name + " is not a hiscore file as this game writes it (" + hiscoreFile.reason + ")";
        std::string keptAs;
        if (!plat::keepAside(kFileName, keptAs, reason))
            return saveFailed(damage + "; it cannot be kept aside, so it is not written over: " + reason + ".");
        std::fprintf(stderr, "%s: it is kept as %s.\n", damage.c_str(), keptAs.c_str());
        // The damaged file is now out of the way. Forgetting it here means that, should the write
        // below fail, the next save does not try to keep it aside again.
        hiscoreFile = {};
    }
    if (!plat::replaceFile(kFileName, data, kFileSize, reason))
        return saveFailed(name + " cannot be saved: " + reason + ".");
    // From here on the file is this game's own, and later saves replace it directly.
    hiscoreFile.found = HiscoreFileFound::Sound;
    return true;
}

// Counts the leading entries with a higher score, so a tie goes ahead of the older entry. Against
// the default table 8000 gets place 2, and 500 gets 10, which is no place at all.
int32_t findHiscorePosition(const HiscoreTable& table, int32_t score) {
    int32_t place = 0;
    while (place < 10 && table.entries[place].score > score) ++place;
    return place;
}

void insertHiscore(HiscoreTable& table, int32_t place, const char* name, int32_t score) {
    // Lets the 10 from findHiscorePosition be passed on without a test.
    if (place < 0 || place > 9) return;
    // Moves from the bottom up, so each entry is copied before it is overwritten. The last one
    // drops out; for place 9 nothing moves and it is simply replaced.
    for (int32_t k = 8; k >= place; --k) table.entries[k + 1] = table.entries[k];
    HiscoreEntry& entry = table.entries[place];
    // Up to and including the NUL; the bytes after it stay as they were.
    const size_t n = strnlen(name, sizeof entry.name - 1);
    std::memcpy(entry.name, name, n);
    entry.name[n] = '\0';
    entry.score = score;
}

}  // namespace vx
