// The bytes of a hiscore file into the two tables. Each whole record among the
// first twenty must arrive as its name up to the first NUL (63 characters at
// most) and its 16-bit score; the places after them keep the defaults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "hiscore/hiscores.h"

namespace {

constexpr size_t kRecordSize = 66;

const vx::HiscoreEntry& place(int i) { return i < 10 ? vx::fighterTable.entries[i] : vx::teamTable.entries[i - 10]; }

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::resetHiscoreState();
    const vx::HiscoreTable fighters = vx::fighterTable;
    const vx::HiscoreTable teams = vx::teamTable;
    vx::readHiscoreRecords(data, size);
    const size_t read = size / kRecordSize < 20 ? size / kRecordSize : 20;
    for (int i = 0; i < 20; ++i) {
        const vx::HiscoreEntry& entry = place(i);
        const size_t length = strnlen(entry.name, sizeof entry.name);
        check(length < sizeof entry.name);
        if (size_t(i) < read) {
            const uint8_t* r = data + size_t(i) * kRecordSize;
            check(std::memcmp(entry.name, r, length) == 0);
            check(length == 63 || r[length] == 0);
            check(entry.score == (r[64] | r[65] << 8));
        } else {
            const vx::HiscoreEntry& before = i < 10 ? fighters.entries[i] : teams.entries[i - 10];
            check(std::memcmp(&entry, &before, sizeof entry) == 0);
        }
    }
    return 0;
}
