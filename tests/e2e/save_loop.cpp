// Saves the hiscore tables over and over, each time as one new generation
// (every record the same), so that a process killed at any moment can be
// judged by the file it leaves: whole and of one generation, or torn.
//   save_loop write FIRST [COUNT]  saves COUNT generations from FIRST on, or
//                                  without end
//   save_loop check          exit 0 when Hiscore.vrx is a whole generation
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "hiscore/hiscores.h"

namespace {

constexpr size_t kRecordSize = 66;
constexpr size_t kFileSize = 20 * kRecordSize;

void setGeneration(unsigned generation) {
    for (vx::HiscoreTable* table : {&vx::fighterTable, &vx::teamTable})
        for (vx::HiscoreEntry& entry : table->entries) {
            std::memset(entry.name, 0, sizeof entry.name);
            std::snprintf(entry.name, sizeof entry.name, "Generation %u", generation);
            entry.score = int32_t(generation % 60000);
        }
}

int write(unsigned first, long count) {
    for (unsigned generation = first; count <= 0 || generation - first < unsigned(count); ++generation) {
        setGeneration(generation);
        if (!vx::saveHiscores()) return 1;
    }
    return 0;
}

int check() {
    std::FILE* file = std::fopen("Hiscore.vrx", "rb");
    if (!file) {
        std::fprintf(stderr, "save_loop: no Hiscore.vrx\n");
        return 1;
    }
    unsigned char data[kFileSize + 1];
    const size_t size = std::fread(data, 1, sizeof data, file);
    std::fclose(file);
    if (size != kFileSize) {
        std::fprintf(stderr, "save_loop: Hiscore.vrx holds %zu bytes\n", size);
        return 1;
    }
    for (size_t i = 1; i < 20; ++i)
        if (std::memcmp(data, data + i * kRecordSize, kRecordSize) != 0) {
            std::fprintf(stderr, "save_loop: record %zu is of another generation than record 0\n", i);
            return 1;
        }
    unsigned generation = 0;
    if (std::sscanf(reinterpret_cast<const char*>(data), "Generation %u", &generation) != 1 ||
        data[64] + data[65] * 256u != generation % 60000) {
        std::fprintf(stderr, "save_loop: record 0 is no generation\n");
        return 1;
    }
    std::printf("%u\n", generation);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "write") == 0)
        return write(unsigned(std::strtoul(argv[2], nullptr, 10)), argc >= 4 ? std::atol(argv[3]) : 0);
    if (argc == 2 && std::strcmp(argv[1], "check") == 0) return check();
    std::fprintf(stderr, "usage: save_loop write FIRST [COUNT] | save_loop check\n");
    return 2;
}
