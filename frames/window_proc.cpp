// Window procedure: records keys, joysticks and typed characters in the input
// tables; the frame reads them. Escape during play is the only direct action.
#include "frames/window_proc.h"

#include <cstring>

#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/screen.h"
#include "platform/platform.h"
#include "frames/frame_loop.h"

namespace vx {

namespace {

// Present bits take 0 .. kMaxPlayers - 1 and kept bits start at 2, so with a third player bit 2
// would mean both joystick 2 found and joystick 0 kept.
static_assert(kJoystickKeptShift >= kMaxPlayers, "the kept bits follow the present bits");

bool isFunctionKey(uint32_t k) { return k >= plat::VK_F1 && k <= plat::VK_F6; }

void keyDown(uint32_t k) {
    // Set on every key press, before the key is sorted: holding P, which repeats the message,
    // keeps play paused rather than toggling it, and Escape or a function key resumes it too.
    Paused = k == kPauseKey ? 1 : 0;
    LastKeyDown = k;
    if (k == plat::VK_ESCAPE) {
        if (GameScreen == SCREEN_PLAY) GameScreen = SCREEN_RESET;
    } else if (isFunctionKey(k)) {
        FunctionKeyHeld[k - plat::VK_F1] = 1;
    } else {
        // No early exit: one key may be bound to several actions or to both players, and each of
        // them is held.
        for (int a = 0; a < kActionCount; ++a)
            for (int p = 0; p < kMaxPlayers; ++p)
                if (KeyBindings[a][p] == k) ActionHeld[a][p] = 1;
    }
}

void keyUp(uint32_t k) {
    if (isFunctionKey(k)) {
        FunctionKeyHeld[k - plat::VK_F1] = 0;
        return;
    }
    for (int a = 0; a < kActionCount; ++a)
        for (int p = 0; p < kMaxPlayers; ++p)
            if (KeyBindings[a][p] == k) ActionHeld[a][p] = 0;
}

// The text fills editBuffer up to cursor, where a '_' stands as the caret: 'A' typed at cursor 0
// gives "A_" and cursor 1. Enter and backspace pass the first test by, being below 32.
void editName(uint64_t ch) {
    NameEditorRecord& e = NameEditor;
    // The caret goes one past the text, so the buffer bounds the length too.
    if (ch >= 32 && ch <= 127 && e.cursor < e.maxLength &&
        e.cursor + 1 < static_cast<int32_t>(sizeof e.editBuffer)) {
        e.editBuffer[e.cursor] = static_cast<char>(ch);
        e.editBuffer[e.cursor + 1] = '_';
        ++e.cursor;
    }
    if (ch == 13) {
        e.editBuffer[e.cursor] = 0;
        // The one extra byte is the NUL just put over the caret, so an empty line enters an empty
        // name.
        std::memcpy(e.enteredName, e.editBuffer, static_cast<size_t>(e.cursor) + 1);
        e.done = 1;
        e.cursor = 0;
        e.editBuffer[0] = '_';
    }
    if (ch == 8) {
        e.editBuffer[e.cursor] = '_';
        if (e.cursor > 0) --e.cursor;
        e.editBuffer[e.cursor] = '_';
    }
}

// The low word of lParam is x, the next one y, each 0..65535 and cut to 0..31 by the shift. A
// centred 32768 gives 16, inside the dead zone 12..20; 43008 gives 21, which is right or down. All
// four directions are cleared first, so a stick back in the middle lets go.
void joystickMoved(JoystickRecord& j, int64_t lParam) {
    const auto position = static_cast<uint32_t>(lParam);
    j.left = j.right = j.up = j.down = 0;
    j.x = static_cast<int32_t>((position & 0xFFFF) >> 11);
    j.y = static_cast<int32_t>((position >> 16 & 0xFFFF) >> 11);
    if (j.x > 20) j.right = 1;
    if (j.x < 12) j.left = 1;
    if (j.y > 20) j.down = 1;
    if (j.y < 12) j.up = 1;
}

}  // namespace

void WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) {
    const auto k = static_cast<uint32_t>(wParam);
    switch (message) {
    case plat::WM_CREATE: {
        uint32_t found = 0;
        for (int j = 0; j < kMaxPlayers; ++j)
            if (plat::captureJoystick(j)) found |= 1u << j;
        joysticksFound(found);
        break;
    }
    case plat::WM_DESTROY: QuitProgram(); break;
    // A player who switches away mid-game finds it paused, as if P was pressed;
    // the next key press resumes it. Pages keep running.
    case plat::WM_KILLFOCUS:
        if (GameScreen == SCREEN_PLAY) Paused = 1;
        break;
    case plat::WM_KEYDOWN: keyDown(k); break;
    case plat::WM_KEYUP: keyUp(k); break;
    case plat::WM_CHAR:
        if (GameScreen == SCREEN_GAME_OVER) editName(wParam);
        break;
    case plat::MM_JOY1MOVE: joystickMoved(JoystickState[0], lParam); break;
    case plat::MM_JOY2MOVE: joystickMoved(JoystickState[1], lParam); break;
    // Button 1 is tested in wParam, so another button pressed alone does not fire.
    case plat::MM_JOY1BUTTONDOWN: JoystickState[0].fire = (wParam & plat::JOY_BUTTON1) ? 1 : 0; break;
    case plat::MM_JOY2BUTTONDOWN: JoystickState[1].fire = (wParam & plat::JOY_BUTTON1) ? 1 : 0; break;
    case plat::MM_JOY1BUTTONUP: JoystickState[0].fire = 0; break;
    case plat::MM_JOY2BUTTONUP: JoystickState[1].fire = 0; break;
    default: break;
    }
}

// With found = 7 both joysticks are present: bit 2 keeps the record of joystick 0, while joystick
// 1 starts cleared.
void joysticksFound(uint32_t found) {
    for (int j = 0; j < kMaxPlayers; ++j) {
        if (found & (1u << j)) {
            if (!(found & (1u << (kJoystickKeptShift + j)))) JoystickState[j] = {};
            JoystickState[j].present = 1;
        } else {
            JoystickState[j].present = 0;
        }
    }
}

}  // namespace vx
