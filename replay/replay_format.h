// The replay file: a recording of the window messages a run of the game took,
// frame by frame, after the snapshot it started from. Pure bytes both ways; a
// file is outside input, so decoding checks everything and reads nothing past
// its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vx {

// A message and the number of recorded frames that ran before it: 0 for the
// messages of the first frame, frameCount for those taken after the last one.
struct ReplayMessage {
    uint32_t frame;
    plat::Message message;
};

struct Replay {
    std::string gameVersion;      // of the game that recorded it
    uint32_t firstFrame = 0;      // the recording run's number for the first frame
    uint32_t frameCount = 0;
    std::vector<uint8_t> start;   // the snapshot the first frame starts from
    std::vector<ReplayMessage> messages;  // in the order taken, frames never decreasing
};

enum class ReplayError {
    None,
    NotAReplay,     // no replay magic at the start
    WrongVersion,   // a format version this game does not read
    Truncated,      // fewer bytes than the file says it has
    Damaged,        // extra bytes, or a checksum that does not match
    Invalid,        // intact, but not something this game ever writes
};

constexpr uint16_t kReplayFormatVersion = 1;
constexpr size_t kReplayMaxVersionLength = 32;
// Hours of play take a few megabytes; the bounds keep what a hostile file can
// make a reader allocate small.
constexpr size_t kReplayMaxStartBytes = size_t{16} << 20;
constexpr size_t kReplayMaxFileBytes = size_t{8} << 20;

struct ReplayDecoded {
    ReplayError error = ReplayError::None;
    std::string detail;  // what exactly is wrong, for the message
};

// Empty when the replay cannot be written: a message code the game does not
// take, messages out of frame order, or a field beyond its bound.
std::vector<uint8_t> encodeReplay(const Replay& replay);
ReplayDecoded decodeReplay(const uint8_t* data, size_t size, Replay& out);
// One line for a player: what is wrong with the file.
std::string replayErrorText(const ReplayDecoded& decoded);

// CRC-32 (the polynomial of zip and PNG) that closes every file.
uint32_t replayChecksum(const uint8_t* data, size_t size);

}  // namespace vx
