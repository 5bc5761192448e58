#include "online/session_recording.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx {
namespace {

FrameInput frameOf(std::vector<plat::Message> messages) { return FrameInput{std::move(messages)}; }

bool same(const plat::Message& a, const plat::Message& b) {
    return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

TEST(SessionRecording, PacksEachFrameAsWorkedOutAndGivesItBack) {
    OnlineRecording r;
    // An empty frame: its count 0. A key-down of Left with lParam 1: count 1,
    // 0x100 as 0x80 0x02, 0x25, zigzag(1) = 2.
    recordFrame(r, frameOf({}));
    recordFrame(r, frameOf({{plat::WM_KEYDOWN, plat::VK_LEFT, 1}}));
    EXPECT_EQ(r.frames, (std::vector<uint8_t>{0x00, 0x01, 0x80, 0x02, 0x25, 0x02}));
    // The widest values there are, and a negative lParam.
    const std::vector<plat::Message> wide = {{0xFFFFFFFFu, UINT64_MAX, INT64_MIN}, {plat::WM_CHAR, 13, -1},
                                             {plat::WM_KEYUP, 0, INT64_MAX}};
    recordFrame(r, frameOf(wide));
    EXPECT_EQ(r.frameCount, 3u);
    const std::vector<FrameInput> back = recordedFrames(r);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_TRUE(back[0].messages.empty());
    ASSERT_EQ(back[1].messages.size(), 1u);
    EXPECT_TRUE(same(back[1].messages[0], {plat::WM_KEYDOWN, plat::VK_LEFT, 1}));
    ASSERT_EQ(back[2].messages.size(), wide.size());
    for (size_t i = 0; i < wide.size(); ++i) EXPECT_TRUE(same(back[2].messages[i], wide[i])) << i;
}

// A watcher reads frames as they come, one at a time, from bytes that may end
// anywhere: a frame cut short is not taken, and the place stays before it.
TEST(SessionRecording, AFrameIsReadAtItsPlaceAndOneCutShortIsNot) {
    // An empty frame (00), then a key-down of Left with lParam 1 (01 80 02 25 02).
    const std::vector<uint8_t> packed = {0x00, 0x01, 0x80, 0x02, 0x25, 0x02};
    FrameInput frame;
    size_t at = 0;
    ASSERT_TRUE(readRecordedFrame(packed, at, frame));
    EXPECT_EQ(at, 1u);
    EXPECT_TRUE(frame.messages.empty());
    ASSERT_TRUE(readRecordedFrame(packed, at, frame));
    EXPECT_EQ(at, 6u);
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_TRUE(same(frame.messages[0], {plat::WM_KEYDOWN, plat::VK_LEFT, 1}));
    EXPECT_FALSE(readRecordedFrame(packed, at, frame)) << "at the end";
    for (size_t cut = 2; cut < packed.size(); ++cut) {
        const std::vector<uint8_t> shorter(packed.begin(), packed.begin() + std::ptrdiff_t(cut));
        size_t second = 1;
        EXPECT_FALSE(readRecordedFrame(shorter, second, frame)) << "cut after " << cut << " bytes";
        EXPECT_EQ(second, 1u);
    }
    // A count larger than the bytes left could ever hold.
    size_t start = 0;
    EXPECT_FALSE(readRecordedFrame({0x05, 0x00, 0x00}, start, frame));
}

TEST(SessionRecording, IsCutAtItsBoundAndKeepsWhatCameBefore) {
    OnlineRecording r;
    // Three empty frames of one byte each fill the bound to the byte; the
    // fourth would pass it, and nothing after it is kept, however small.
    r.start.resize(kRecordingMaxBytes - 3);
    for (int i = 0; i < 3; ++i) recordFrame(r, frameOf({}));
    EXPECT_FALSE(r.cut);
    EXPECT_EQ(r.frameCount, 3u);
    recordFrame(r, frameOf({{plat::WM_KEYDOWN, plat::VK_UP, 1}}));
    EXPECT_TRUE(r.cut);
    EXPECT_EQ(r.frameCount, 3u);
    EXPECT_EQ(r.frames.size(), 3u);
    recordFrame(r, frameOf({}));
    EXPECT_EQ(r.frameCount, 3u);
    EXPECT_EQ(recordedFrames(r).size(), 3u);
}

}  // namespace
}  // namespace vx
