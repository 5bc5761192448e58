// The bytes of a hiscore file into the two tables. A file of sound records
// (a name of codes 32..127 before its NUL; each table, its places past the
// file's end included, in descending order) is used: every whole record
// arrives as its 64 bytes exactly, only a name without NUL cut at 63, and
// its 16-bit score, the places after them keep the defaults, and only a
// partial record at the end makes it damaged. Any other file is damaged and
// leaves the defaults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "hiscore/hiscores.h"

namespace {

constexpr size_t kRecordSize = 66;
constexpr size_t kFileSize = 1320;

const vx::HiscoreEntry& place(const vx::HiscoreTable& fighters, const vx::HiscoreTable& teams, size_t i) {
    return i < 10 ? fighters.entries[i] : teams.entries[i - 10];
}

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::resetHiscoreState();
    const vx::HiscoreTable fighters = vx::fighterTable;
    const vx::HiscoreTable teams = vx::teamTable;
    const char* damage = vx::readHiscoreRecords(data, size);

    const size_t whole = size > kFileSize ? 0 : size / kRecordSize;
    bool sound = size <= kFileSize;
    int32_t scores[20];
    for (size_t i = 0; i < 20; ++i) {
        if (i >= whole) {
            scores[i] = place(fighters, teams, i).score;
            continue;
        }
        const uint8_t* r = data + i * kRecordSize;
        for (size_t k = 0; k < 64 && r[k] != 0; ++k) sound = sound && r[k] >= 32 && r[k] <= 127;
        scores[i] = r[64] | r[65] << 8;
    }
    for (size_t i = 1; i < 20; ++i)
        if (i != 10) sound = sound && scores[i] <= scores[i - 1];

    if (!sound) {
        check(damage != nullptr);
        check(std::memcmp(&vx::fighterTable, &fighters, sizeof fighters) == 0);
        check(std::memcmp(&vx::teamTable, &teams, sizeof teams) == 0);
        return 0;
    }
    check((damage == nullptr) == (size % kRecordSize == 0));
    for (size_t i = 0; i < 20; ++i) {
        const vx::HiscoreEntry& entry = place(vx::fighterTable, vx::teamTable, i);
        if (i >= whole) {
            check(std::memcmp(&entry, &place(fighters, teams, i), sizeof entry) == 0);
            continue;
        }
        const uint8_t* r = data + i * kRecordSize;
        const bool terminated = std::memchr(r, 0, 64) != nullptr;
        check(std::memcmp(entry.name, r, terminated ? 64 : 63) == 0);
        check(terminated || entry.name[63] == 0);
        check(entry.score == scores[i]);
    }
    return 0;
}
