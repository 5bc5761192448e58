/*
 * Packs each frame's messages into one byte stream, as a count and then three numbers per message,
 * and unpacks them in the same order; frames carry no index, so reading goes from the first.
 */
#include "online/session_recording.h"

#include "core/byte_codec.h"

namespace vx {

void recordFrame(OnlineRecording& recording, const FrameInput& input) {
    // Once one frame was left out, later ones are too, so the recording stays an unbroken run from
    // its start.
    if (recording.cut) return;
    const size_t before = recording.frames.size();
    ByteWriter w(recording.frames);
    w.varint(input.messages.size());
    for (const plat::Message& m : input.messages) {
        w.varint(m.message);
        w.varint(m.wParam);
        w.zigzag(int64_t(m.lParam));
    }
    if (recording.start.size() + recording.frames.size() > kRecordingMaxBytes) {
        recording.frames.resize(before);
        recording.cut = true;
        return;
    }
    ++recording.frameCount;
}

bool readRecordedFrame(const std::vector<uint8_t>& frames, size_t& at, FrameInput& frame) {
    if (at >= frames.size()) return false;
    ByteReader r(frames.data() + at, frames.size() - at);
    uint64_t count = 0;
    // A message takes several bytes, so a count above the bytes left is refused before the resize
    // allocates for it.
    if (!r.varint(count, r.left())) return false;
    frame.messages.resize(size_t(count));
    for (plat::Message& m : frame.messages) {
        uint64_t code = 0, wParam = 0;
        int64_t lParam = 0;
        if (!r.varint(code, UINT32_MAX) || !r.varint(wParam, UINT64_MAX) || !r.zigzag(lParam)) return false;
        m = {uint32_t(code), wParam, lParam};
    }
    // Moves only after a whole frame was read; a failure leaves it at that frame's count.
    at = frames.size() - r.left();
    return true;
}

std::vector<FrameInput> recordedFrames(const OnlineRecording& recording) {
    std::vector<FrameInput> frames(recording.frameCount);
    size_t at = 0;
    for (FrameInput& frame : frames) readRecordedFrame(recording.frames, at, frame);
    return frames;
}

}  // namespace vx
