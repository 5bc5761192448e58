// The two hiscore tables and their file.
#pragma once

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

bool loadHiscores();
bool saveHiscores();
int32_t findHiscorePosition(const HiscoreTable& table, int32_t score);
void insertHiscore(HiscoreTable& table, int32_t place, const char* name, int32_t score);

void resetHiscoreState();

}  // namespace vx
