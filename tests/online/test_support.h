// Two machines of one online session in this process, on the virtual clock:
// each keeps its own game, session and frame records, which are swapped in
// for its turns; between them runs the headless backend's virtual network.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <algorithm>
#include <utility>
#include <vector>

#include "display/display.h"
#include "display/picture_hash.h"
#include "frames/frame_input.h"
#include "frames/frame_loop.h"
#include "frames/game_state.h"
#include "hiscore/hiscores.h"
#include "online/online_session.h"
#include "online/rollback_frames.h"
#include "online/session_record.h"
#include "platform/headless.h"
#include "recordings/game_recorder.h"
#include "tests/display/test_support.h"
#include "tests/tools/headless/scratch_tree.h"

namespace vx::testing {

// A message a machine's player gives before its own frame `frame` runs.
struct ScriptedKey {
    uint32_t frame;
    plat::Message message;
};

inline plat::Message keyDown(uint32_t key) { return {plat::WM_KEYDOWN, key, 1}; }
inline plat::Message keyUp(uint32_t key) { return {plat::WM_KEYUP, key, int64_t(3) << 30 | 1}; }
// Adds a message in frame order, after those of its frame.
inline void scriptKey(std::vector<ScriptedKey>& script, const ScriptedKey& key) {
    const auto at = std::upper_bound(script.begin(), script.end(), key.frame,
                                     [](uint32_t frame, const ScriptedKey& k) { return frame < k.frame; });
    script.insert(at, key);
}
// The key held from frame `from` to frame `to`.
inline void pressKey(std::vector<ScriptedKey>& script, uint32_t key, uint32_t from, uint32_t to) {
    scriptKey(script, {from, keyDown(key)});
    scriptKey(script, {to, keyUp(key)});
}

struct MachinePlan {
    bool hosting = true;
    uint32_t inputDelay = 2;
    std::string version = "1.0.0";
    uint32_t frameLimit = 0;
    std::vector<ScriptedKey> script;  // in frame order (pressKey and scriptKey keep it)
    uint32_t joinsAtMs = 0;           // a guest joins this long after the start, on the clock
};

// What the shown-picture check needs of each presented frame.
struct ShownPicture {
    uint32_t frame;
    uint64_t hash;
    bool inputHeld;  // both machines' input for the frame was held when it was shown
};

class Machine {
public:
    explicit Machine(MachinePlan plan) : plan_(std::move(plan)) {}

    const MachinePlan& plan() const { return plan_; }
    std::vector<uint8_t> game;  // while the other machine has its turn
    OnlineSession session;
    RollbackFrames frames;
    uint32_t frameDelay = 0, frameMark = 0, frameElapsed = 0;
    bool quit = false;
    FrameInput lastInput;
    GameRecorderRecord recorder;
    HiscoreFileRecord hiscore{};
    std::vector<ShownPicture> shown;
    size_t scriptNext = 0;
    bool begun = false;  // hosting or joining
    // Set by a test's hook: from then on the machine's turns run only the
    // hook, which speaks on its link itself (a program stuck, or a hostile one).
    bool hookOnly = false;
    bool skipsTurn = false;  // set by a hook for this turn only: the session rests (a slow program)

    // The program's globals become this machine's, and what they held comes
    // here, to go back when the machine is swapped out: no link is held twice.
    void swapIn() {
        restoreGameState(game.data(), game.size());
        swapRecords();
    }
    void swapOut() {
        saveGameState(game);
        swapRecords();
    }

    // Of a machine that is not swapped in.
    const OnlineStatus& status() const { return session.status; }

private:
    void swapRecords() {
        std::swap(session, onlineSession);
        std::swap(frames, rollbackFrames);
        std::swap(frameDelay, FrameDelay);
        std::swap(frameMark, FrameMark);
        std::swap(frameElapsed, FrameElapsed);
        std::swap(quit, quitting);
        std::swap(lastInput, LastFrameInput);
        std::swap(recorder, GameRecorder);
        std::swap(hiscore, hiscoreFile);
    }

    MachinePlan plan_;
};

// The session of two machines: the host waits on a virtual port, the guest
// joins it; turns alternate until both are done or the turns run out.
class TwoMachines {
public:
    TwoMachines(const MachinePlan& host, const MachinePlan& guest) : host_(host), guest_(guest) {}
    ~TwoMachines() {
        for (Machine* m : {&host_, &guest_}) {
            switchTo(*m);
            resetOnlineState();
        }
        park();
    }
    TwoMachines(const TwoMachines&) = delete;
    TwoMachines& operator=(const TwoMachines&) = delete;

    Machine& host() { return host_; }
    Machine& guest() { return guest_; }

    // Starts both sessions from the program's state as it is now, which both
    // machines share: the state of a program that has just started. A guest
    // that joins later begins in the turn its time has come.
    ::testing::AssertionResult start() {
        recordGames(false);
        current_ = nullptr;
        std::vector<uint8_t> fresh;
        saveGameState(fresh);
        host_.game = guest_.game = fresh;
        host_.recorder = guest_.recorder = GameRecorder;
        startMs_ = plat::timeMs();
        for (Machine* m : {&host_, &guest_}) {
            if (m->plan().joinsAtMs) continue;
            switchTo(*m);
            if (!begin(*m)) return ::testing::AssertionFailure() << (m->plan().hosting ? "host" : "guest") << " did not start";
        }
        return ::testing::AssertionSuccess();
    }

    // Runs turns; `between` is called with each machine swapped in before its
    // turn (a test's own mischief), with the turn's number: the machine's
    // session is then the program's (onlineStatus()), not its record's.
    template <typename Between>
    void run(uint32_t maxTurns, Between between) {
        for (turns_ = 0; turns_ < maxTurns && !(done(host_) && done(guest_)); ++turns_)
            for (Machine* m : {&host_, &guest_}) {
                if (!m->begun && plat::timeMs() - startMs_ < m->plan().joinsAtMs) continue;
                if (done(*m) && !m->hookOnly) continue;
                switchTo(*m);
                if (!m->begun) {
                    EXPECT_TRUE(begin(*m)) << "the guest did not start";
                }
                between(*m, turns_);
                if (m->hookOnly || std::exchange(m->skipsTurn, false)) continue;
                giveScriptedKeys(*m);
                onlineTurn();
            }
        park();
    }
    void run(uint32_t maxTurns) {
        run(maxTurns, [](Machine&, uint32_t) {});
    }
    uint32_t turns() const { return turns_; }

    void switchTo(Machine& m) {
        if (current_ == &m) return;
        park();
        current_ = &m;
        m.swapIn();
    }
    // Every machine's own in its record, to be looked at; the program's
    // globals then hold the other machine's game.
    void park() {
        if (current_) current_->swapOut();
        current_ = nullptr;
    }

    static constexpr uint16_t kPort = 27183;

private:
    static inline Machine* current_ = nullptr;
    Machine host_, guest_;
    uint32_t turns_ = 0;
    uint32_t startMs_ = 0;

    // The machine swapped in hosts or joins.
    static bool begin(Machine& m) {
        OnlineOptions options;
        options.inputDelay = m.plan().inputDelay;
        options.gameVersion = m.plan().version.c_str();
        options.writesHiscores = m.plan().hosting;
        options.frameLimit = m.plan().frameLimit;
        options.shown = &TwoMachines::pictureShown;
        m.begun = true;
        return m.plan().hosting ? hostOnline(kPort, options) : joinOnline("virtual", kPort, options);
    }

    // A machine the hook speaks for is done once the other is.
    bool done(const Machine& m) const {
        if (!m.begun) return false;
        if (m.hookOnly) return true;
        const OnlinePhase p = (current_ == &m ? onlineSession : m.session).status.phase;
        return p == OnlinePhase::Ended || p == OnlinePhase::Off || p >= OnlinePhase::NoPeer;
    }

    static void pictureShown(uint32_t frame) {
        const OnlineSession& s = onlineSession;
        current_->shown.push_back({frame, surfaceHash(primarySurface), frame < s.exchange.peerCount});
    }

    static void giveScriptedKeys(Machine& m) {
        if (onlineStatus().phase != OnlinePhase::Playing) return;
        const std::vector<ScriptedKey>& script = m.plan().script;
        for (; m.scriptNext < script.size() && script[m.scriptNext].frame <= onlineStatus().frame; ++m.scriptNext)
            onlineMessage(script[m.scriptNext].message);
    }
};

// Default keys: arrows steer, Ctrl fires; each machine's keys drive its own
// player. The guest starts a game of two with F2; play begins near frame 115.
inline MachinePlan flyer(bool hosting, uint32_t frameLimit, uint32_t inputDelay = 2) {
    MachinePlan plan;
    plan.hosting = hosting;
    plan.frameLimit = frameLimit;
    plan.inputDelay = inputDelay;
    const uint32_t turn = hosting ? plat::VK_LEFT : plat::VK_RIGHT;
    const uint32_t at = hosting ? 130 : 136;
    if (!hosting) pressKey(plan.script, plat::VK_F2, 10, 14);
    pressKey(plan.script, plat::VK_UP, at, at + 40);
    pressKey(plan.script, turn, at + 5, at + 30);
    pressKey(plan.script, plat::VK_CONTROL, at + 12, at + 55);
    return plan;
}

// A started display in a scratch directory of its own, where sessions keep
// their replays; the virtual network carries the links.
class SessionTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(scratch_.path());
    }
    void TearDown() override {
        std::filesystem::current_path(home_);
        DisplayTest::TearDown();
    }
    const std::filesystem::path& scratch() const { return scratch_.path(); }

private:
    ScratchTree scratch_;
    std::filesystem::path home_;
};

// The pictures of a machine's recording played offline, frame by frame; the
// program's state is left as it was.
inline std::vector<uint64_t> replayedPictures(const OnlineRecording& recording) {
    static std::vector<uint64_t>* out = nullptr;
    std::vector<uint64_t> hashes;
    out = &hashes;
    std::vector<uint8_t> now;
    saveGameState(now);
    restoreGameState(recording.start.data(), recording.start.size());
    for (const FrameInput& frame : recordedFrames(recording))
        simulateFrame(frame, [](plat::Surface* drawn) { out->push_back(surfaceHash(drawn)); });
    restoreGameState(now.data(), now.size());
    return hashes;
}

}  // namespace vx::testing
