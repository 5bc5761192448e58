// The recording of a session: the state frame 0 starts from and the messages
// the window procedure got in each confirmed frame, packed as a few bytes a
// message, and bounded as a replay file is. Those frames go to the recorder of
// games too (recordings/game_recorder.h), as the local loop hands it its
// frames, so the games of a session are recorded.
#pragma once

#include <cstdint>
#include <vector>

#include "frames/frame_input.h"

namespace vx {

struct OnlineRecording {
    std::vector<uint8_t> start;
    uint32_t frameCount = 0;
    // Each frame: a varint count of messages, then each message as the
    // varints of its code, its wParam and its lParam zigzagged.
    std::vector<uint8_t> frames;
    // Frames past the bound were not kept: the recording holds the first
    // frameCount only.
    bool cut = false;
};

// A session's recording holds at most this many bytes, start and frames.
constexpr size_t kRecordingMaxBytes = size_t{8} << 20;

// Appends the frame, unless that would pass the bound (the recording is then cut).
void recordFrame(OnlineRecording& recording, const FrameInput& input);
// The recorded frames, in order.
std::vector<FrameInput> recordedFrames(const OnlineRecording& recording);
// The frame whose bytes begin at `at` of packed frames, and `at` moved past
// it; false at the end or on bytes that are no frame.
bool readRecordedFrame(const std::vector<uint8_t>& frames, size_t& at, FrameInput& frame);

}  // namespace vx
