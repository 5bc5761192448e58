#include "online/session_recording.h"

#include "core/byte_codec.h"

namespace vx {

void recordFrame(OnlineRecording& recording, const FrameInput& input) {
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

std::vector<FrameInput> recordedFrames(const OnlineRecording& recording) {
    std::vector<FrameInput> frames(recording.frameCount);
    ByteReader r(recording.frames.data(), recording.frames.size());
    for (FrameInput& frame : frames) {
        uint64_t count = 0;
        r.varint(count);
        frame.messages.resize(size_t(count));
        for (plat::Message& m : frame.messages) {
            uint64_t code = 0, wParam = 0;
            int64_t lParam = 0;
            r.varint(code, UINT32_MAX);
            r.varint(wParam, UINT64_MAX);
            r.zigzag(lParam);
            m = {uint32_t(code), wParam, lParam};
        }
    }
    return frames;
}

}  // namespace vx
