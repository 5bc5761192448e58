#include "online/online_input.h"

#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/screen.h"
#include "platform/platform.h"
#include "frames/window_proc.h"

namespace vx {

namespace {

// The keys the window procedure acts on before it looks at any binding.
bool sharedKey(uint64_t k) { return (k >= plat::VK_F1 && k <= plat::VK_F6) || k == plat::VK_ESCAPE; }

// The action player p has the key bound to, or -1.
int boundAction(uint64_t k, int p) {
    for (int a = 0; a < kActionCount; ++a)
        if (KeyBindings[a][p] == k) return a;
    return -1;
}

bool isRepeat(const plat::Message& m) { return m.message == plat::WM_KEYDOWN && (m.lParam & (int64_t(1) << 30)); }

struct Merge {
    FrameInput& out;
    uint32_t pads;  // bit 0 the host's pad, bit 1 the guest's, as WM_CREATE last said
    // As the window procedure will have them after the messages so far.
    bool playing, paused;

    void emit(const plat::Message& m) {
        out.messages.push_back(m);
        if (m.message == plat::WM_KEYDOWN) {
            paused = m.wParam == kPauseKey;
            if (m.wParam == plat::VK_ESCAPE) playing = false;
        } else if (m.message == plat::WM_KILLFOCUS && playing) {
            paused = true;
        }
    }

    void key(const plat::Message& m, int player) {
        const uint64_t k = m.wParam;
        if (k == plat::VK_F1 && m.message == plat::WM_KEYDOWN && GameScreen == SCREEN_TITLE) return;
        // At one keyboard the press that paused stopped every repeat of a key
        // held before it; the other machine's keyboard goes on repeating.
        if (playing && paused && isRepeat(m)) return;
        if (sharedKey(k)) {
            emit(m);
            return;
        }
        const int a = boundAction(k, 0);
        if (a < 0) {
            if (boundAction(k, 1) < 0) emit(m);
            return;
        }
        if (player == 0) {
            emit(m);
            return;
        }
        const uint32_t own = KeyBindings[a][1];
        if (own != 0 && !sharedKey(own)) emit({m.message, own, m.lParam});
    }

    void add(const plat::Message& m, int player) {
        switch (m.message) {
        case plat::WM_KEYDOWN:
        case plat::WM_KEYUP: key(m, player); break;
        case plat::WM_CREATE:
            pads = (pads & ~(1u << player)) | (m.wParam ? 1u << player : 0u);
            emit({plat::WM_CREATE, pads | 1u << (kJoystickKeptShift + 1 - player), 0});
            break;
        case plat::MM_JOY1MOVE:
            out.messages.push_back({player ? plat::MM_JOY2MOVE : plat::MM_JOY1MOVE, m.wParam, m.lParam});
            break;
        case plat::MM_JOY1BUTTONDOWN:
            out.messages.push_back({player ? plat::MM_JOY2BUTTONDOWN : plat::MM_JOY1BUTTONDOWN, m.wParam, m.lParam});
            break;
        case plat::MM_JOY1BUTTONUP:
            out.messages.push_back({player ? plat::MM_JOY2BUTTONUP : plat::MM_JOY1BUTTONUP, m.wParam, m.lParam});
            break;
        case plat::WM_CHAR:
        case plat::WM_KILLFOCUS: emit(m); break;
        default: break;  // nothing else travels
        }
    }
};

}  // namespace

void mergeOnlineInput(const NetFrameInput& host, const NetFrameInput& guest, FrameInput& out) {
    out.messages.clear();
    Merge merge{out, uint32_t(JoystickState[0].present ? 1 : 0) | uint32_t(JoystickState[1].present ? 2 : 0),
                GameScreen == SCREEN_PLAY, Paused != 0};
    if (GameScreen == SCREEN_TITLE && FunctionKeyHeld[0]) out.messages.push_back({plat::WM_KEYUP, plat::VK_F1, 0});
    for (uint32_t i = 0; i < host.count && i < kNetMaxFrameMessages; ++i) merge.add(host.messages[i], 0);
    for (uint32_t i = 0; i < guest.count && i < kNetMaxFrameMessages; ++i) merge.add(guest.messages[i], 1);
}

}  // namespace vx
