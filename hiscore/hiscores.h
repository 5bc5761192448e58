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

// What the load found in "Hiscore.vrx", which decides what a save may do to
// it: a file that could not be read is never written over, a damaged one is
// kept aside before the first save.
enum class HiscoreFileFound : uint8_t { Nothing, Sound, Damaged, Unreadable };
struct HiscoreFileRecord {
    HiscoreFileFound found;
    char reason[160];  // in words: what is wrong with it, or what kept it from being read
};
extern HiscoreFileRecord hiscoreFile;

// A file's bytes into the tables, in file order: whole 66-byte records, the
// places they do not reach keeping what they held; but only when every record
// is sound, a name of codes 32..127 before its NUL, and each table comes out
// in descending order (equal scores allowed). Otherwise the tables stay as
// they were. Returns nullptr for a file as the game writes it or one that is
// only short of whole records, else what is wrong with it, in words.
const char* readHiscoreRecords(const uint8_t* data, size_t size);
// Those rules, for any tables taken from outside: a 64-byte name field of
// codes 32..127 up to its NUL or its end; scores that never rise.
bool soundHiscoreName(const uint8_t* field);
bool descendingHiscores(const HiscoreTable& table);
bool loadHiscores();
// Unless frames run live, the bytes are only written down in frameOutputs
// (core/frame_outputs.h), for the caller to write once the frame is confirmed or to
// drop, and the save reports success.
bool saveHiscores();
// Writes bytes a held save wrote down, as saveHiscores writes its own.
bool writeHiscoreBytes(const uint8_t* bytes);
int32_t findHiscorePosition(const HiscoreTable& table, int32_t score);
void insertHiscore(HiscoreTable& table, int32_t place, const char* name, int32_t score);

void resetHiscoreState();

}  // namespace vx
