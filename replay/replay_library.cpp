/*
 * Stores a finished recording under a name that carries its start time, player count, score and
 * hiscore mark, then prunes older ones. Pruning learns those facts by parsing the names back, so
 * replayFileName and parseReplayFileName must change together. storeReplay lists the folder, picks
 * a free name, writes the file and only then removes what replaysToRemove selects.
 */
#include "replay/replay_library.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vx {

namespace {

constexpr const char* kHiscoreMark = "-hiscore";
// Names tried for games started in the same second before giving up.
constexpr uint32_t kMaxCopies = 1000;

bool digits(const std::string& s, size_t at, size_t count) {
    if (at + count > s.size()) return false;
    return std::all_of(s.begin() + long(at), s.begin() + long(at + count), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number in its shortest form at `at`, up to maxDigits; its end, or 0.
size_t number(const std::string& s, size_t at, size_t maxDigits, uint64_t& value) {
    size_t end = at;
    // The callers' limits of 10 and 4 digits keep the sum far inside 64 bits; a digit beyond the
    // limit stays unread and fails the caller's next check.
    value = 0;
    while (end < s.size() && end - at < maxDigits && s[end] >= '0' && s[end] <= '9') value = value * 10 + uint64_t(s[end++] - '0');
    // Refuses an empty run and leading zeros: "0" passes, "007" does not. A match ends past at, so
    // 0 is free to mean failure.
    if (end == at || (s[at] == '0' && end - at > 1)) return 0;
    return end;
}

// The start text has a fixed width with the year first, so comparing it as text compares times;
// the copy number settles a tie.
bool newerFirst(const ReplayName& a, const ReplayName& b) {
    return a.start != b.start ? a.start > b.start : a.copy > b.copy;
}

}  // namespace

std::string replayFileName(const plat::DateTime& start, int32_t players, int32_t score, bool hiscore, uint32_t copy) {
    char name[96];
    std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d-%dp-%d", int(start.year), int(start.month),
                  int(start.day), int(start.hour), int(start.minute), int(start.second), int(players),
                  int(score < 0 ? 0 : score));
    std::string text = name;
    if (hiscore) text += kHiscoreMark;
    if (copy > 1) {
        text += '-';
        text += std::to_string(copy);
    }
    return text + kReplaySuffix;
}

bool parseReplayFileName(const std::string& name, ReplayName& out) {
    const size_t suffix = std::strlen(kReplaySuffix);
    if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kReplaySuffix) != 0) return false;
    const std::string stem = name.substr(0, name.size() - suffix);
    // Layout of the stem: date at 0, time at 9, players at 15, "p-" at 17, score at 19. Each check
    // proves the stem long enough for the next, since compare throws when its start lies past the
    // end.
    if (!digits(stem, 0, 8) || stem.size() < 15 || stem[8] != '-' || !digits(stem, 9, 6)) return false;
    if (stem.compare(15, 2, "-1") != 0 && stem.compare(15, 2, "-2") != 0) return false;
    if (stem.compare(17, 2, "p-") != 0) return false;
    uint64_t value;
    size_t at = number(stem, 19, 10, value);
    if (!at || value > INT32_MAX) return false;
    out.start = stem.substr(0, 15);
    out.hiscore = stem.compare(at, std::strlen(kHiscoreMark), kHiscoreMark) == 0;
    if (out.hiscore) at += std::strlen(kHiscoreMark);
    out.copy = 1;
    if (at < stem.size()) {
        if (stem[at] != '-') return false;
        at = number(stem, at + 1, 4, value);
        // A copy of 1 is refused because replayFileName leaves that number out.
        if (!at || value < 2 || value > kMaxCopies) return false;
        out.copy = uint32_t(value);
    }
    return at == stem.size();
}

std::vector<std::string> replaysToRemove(const std::vector<std::string>& names, const std::string& keep) {
    std::vector<std::pair<ReplayName, std::string>> ours;
    for (const std::string& name : names) {
        ReplayName parsed;
        if (parseReplayFileName(name, parsed)) ours.emplace_back(parsed, name);
    }
    std::sort(ours.begin(), ours.end(), [](const auto& a, const auto& b) { return newerFirst(a.first, b.first); });
    std::vector<std::string> remove;
    // Hiscore games take up places among the first 100 too, and are spared beyond them. With 103
    // plain recordings the three oldest go, unless one is keep, which can sort last if the clock
    // was set back.
    for (size_t i = kReplaysKept; i < ours.size(); ++i)
        if (!ours[i].first.hiscore && ours[i].second != keep) remove.push_back(ours[i].second);
    return remove;
}

std::string storeReplay(const std::vector<uint8_t>& bytes, const plat::DateTime& start, int32_t players,
                        int32_t score, bool hiscore, std::string& reason) {
    const std::string directory = std::string(kReplayDirectory) + "/";
    std::vector<std::string> names;
    if (bytes.empty()) reason = "the game does not fit a replay file";
    else if (!plat::makeDirectory(kReplayDirectory)) reason = directory + " is not a folder and cannot be made one";
    else if (!plat::listFiles(kReplayDirectory, kReplaySuffix, names)) reason = directory + " cannot be read";
    // reason doubles as the failure flag, so the caller must pass it in empty; leftover text would
    // end the call here with nothing written.
    if (!reason.empty()) return "";
    std::string name;
    for (uint32_t copy = 1; copy <= kMaxCopies && name.empty(); ++copy) {
        name = replayFileName(start, players, score, hiscore, copy);
        if (std::find(names.begin(), names.end(), name) != names.end()) name.clear();
    }
    if (name.empty()) reason = "every name for a game of that second is taken";
    if (name.empty() || !plat::replaceFile((directory + name).c_str(), bytes.data(), bytes.size(), reason)) return "";
    // The new file has to count among those kept. Removal follows the successful write, so a
    // failed write costs no old recording.
    names.push_back(name);
    for (const std::string& old : replaysToRemove(names, name)) plat::removeFile((directory + old).c_str());
    return name;
}

}  // namespace vx
