// The two hiscore tables and their file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

struct HiscoreEntry {
    char name[64];
    int32_t score;
};
struct HiscoreTable {
    HiscoreEntry entries[10];
};
extern HiscoreTable fighterTable;
extern HiscoreTable teamTable;

// The records of a file's bytes in file order: whole 66-byte records only, at
// most twenty; the places they do not reach keep what they held.
void readHiscoreRecords(const uint8_t* data, size_t size);
bool loadHiscores();
bool saveHiscores();
int32_t findHiscorePosition(const HiscoreTable& table, int32_t score);
void insertHiscore(HiscoreTable& table, int32_t place, const char* name, int32_t score);

void resetHiscoreState();

}  // namespace vx
