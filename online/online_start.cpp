/*
 * Checks a host's snapshot before a guest starts from it, giving the first problem as a sentence
 * or an empty string. The total size is settled first; then the bytes are walked region by region,
 * in the order of stateRegions, beside a snapshot taken of this machine. For each region rule()
 * picks the test: a range check on the value, or equality with our own bytes.
 */
#include "online/online_start.h"

#include <cstring>
#include <vector>

#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/random.h"
#include "hiscore/hiscores.h"
#include "frames/game_state.h"

namespace vx {

namespace {

template <typename T>
const T& field(const uint8_t* at, T& value) {
    // A region may begin at any offset in the packed snapshot, so its value is copied out; reading
    // through a cast pointer could be misaligned.
    std::memcpy(&value, at, sizeof value);
    return value;
}

// As the hiscore file's loader leaves them, so that the guest holds no table
// its own file could not.
bool validTable(const HiscoreTable& table) {
    // The terminator is looked for first, because soundHiscoreName gets a pointer without a
    // length.
    for (const HiscoreEntry& e : table.entries)
        if (!std::memchr(e.name, 0, sizeof e.name) || !soundHiscoreName(reinterpret_cast<const uint8_t*>(e.name)) ||
            e.score < 0 || e.score > 0xFFFF)
            return false;
    return descendingHiscores(table);
}

bool validPads(const JoystickRecord (&pads)[kMaxPlayers]) {
    for (const JoystickRecord& j : pads)
        if (j.x < 0 || j.x > 31 || j.y < 0 || j.y > 31 || j.fire > 1 || j.left > 1 || j.right > 1 || j.up > 1 ||
            j.down > 1 || j.present > 1 || j.unused[0] || j.unused[1])
            return false;
    return true;
}

bool validKeys(const uint32_t (&keys)[kActionCount][kMaxPlayers]) {
    for (const auto& pair : keys)
        for (uint32_t k : pair)
            if (k > 0xFF) return false;
    return true;
}

// Whether the region may differ from ours, and if so whether its value is in range.
enum class Rule { Same, InRange, OutOfRange };

// By address, so that a renamed global fails to compile here.
Rule rule(const StateRegion& r, const uint8_t* at) {
    const void* const global = r.address;
    const auto inRange = [](bool valid) { return valid ? Rule::InRange : Rule::OutOfRange; };
    if (global == &generatorState) return Rule::InRange;
    int32_t split;
    // The left side of || fills split before the right side reads it: 0 and 1 pass, 2 does not.
    if (global == &splitScreenMode) return inRange(field(at, split) == 0 || split == 1);
    uint32_t keys[kActionCount][kMaxPlayers];
    if (global == &KeyBindings) return inRange(validKeys(field(at, keys)));
    JoystickRecord pads[kMaxPlayers];
    if (global == &JoystickState) return inRange(validPads(field(at, pads)));
    HiscoreTable table;
    if (global == &fighterTable || global == &teamTable) return inRange(validTable(field(at, table)));
    return Rule::Same;
}

}  // namespace

std::string startStateProblem(const uint8_t* bytes, size_t size) {
    std::vector<uint8_t> own;
    saveGameState(own);
    size_t fixed = 0;
    for (const StateRegion& r : stateRegions()) fixed += r.size;
    // A snapshot with a map is larger than the fixed regions together, so a different size here
    // means our own state is no start to compare with.
    if (own.size() != fixed) return "this machine is not at the start of its program";
    // Once the sizes agree, the walk below stays inside both buffers, since the region sizes add
    // up to exactly this many bytes.
    if (size != fixed) return "the host's start has " + std::to_string(size) + " bytes, not " + std::to_string(fixed);
    size_t offset = 0;
    for (const StateRegion& r : stateRegions()) {
        const uint8_t* at = bytes + offset;
        switch (rule(r, at)) {
        case Rule::OutOfRange: return std::string("the host's ") + r.name + " is out of range";
        case Rule::Same:
            if (std::memcmp(at, own.data() + offset, r.size) != 0)
                return std::string("the host's ") + r.name + " is not a start's";
            break;
        case Rule::InRange: break;
        }
        offset += r.size;
    }
    return {};
}

}  // namespace vx
