// The message queue: SDL events become the window messages the game's
// procedure takes, keys with Windows virtual-key codes; and the message box,
// which runs a loop of its own over the game's window.
#include <cstdio>

#include "platform/common/message_queue.h"
#include "platform/sdl/sdl_backend.h"

namespace plat {

namespace {

MessageQueue queue;
bool destroySent = false;

uint32_t keypadKey(SDL_Scancode code) {
    // Keypad digits by position, whatever Num Lock says.
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) return VK_NUMPAD1 + (code - SDL_SCANCODE_KP_1);
    switch (code) {
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    default: return 0;
    }
}

uint32_t virtualKey(const SDL_Keysym& key) {
    if (const uint32_t pad = keypadKey(key.scancode)) return pad;
    const SDL_Keycode sym = key.sym;
    if (sym >= 'a' && sym <= 'z') return uint32_t(sym - 'a' + 'A');
    if (sym >= '0' && sym <= '9') return uint32_t(sym);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + uint32_t(sym - SDLK_F1);
    switch (sym) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: break;
    }
    // Layouts without Latin letters: the key's position names it.
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
        return uint32_t('A' + (key.scancode - SDL_SCANCODE_A));
    if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_9)
        return uint32_t('1' + (key.scancode - SDL_SCANCODE_1));
    if (key.scancode == SDL_SCANCODE_0) return '0';
    if (key.scancode == SDL_SCANCODE_NONUSBACKSLASH) return VK_OEM_102;
    return 0;
}

void handleKey(const SDL_KeyboardEvent& event) {
    const bool down = event.type == SDL_KEYDOWN;
    const SDL_Keycode sym = event.keysym.sym;
    // Keys of the program, not of the game: the game never sees them.
    if (sym == SDLK_F12) {
        if (down && !event.repeat) sdl::saveScreenshot();
        return;
    }
    // F11 is the program's only while there are link lines to show.
    if (sym == SDLK_F11 && hasLinkLines()) {
        if (down && !event.repeat) toggleLinkLines();
        return;
    }
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (event.keysym.mod & KMOD_ALT)) {
        if (down && !event.repeat) sdl::toggleFullscreen();
        return;
    }
    // System keys, which reach a window procedure as other messages than
    // key-downs: Alt must not resume a pause nor count as the last key.
    if (sym == SDLK_LALT || sym == SDLK_RALT || sym == SDLK_F10) return;
    const uint32_t vk = virtualKey(event.keysym);
    if (!vk) return;
    // lParam as Windows fills it: repeat count, scan code, previous state, transition.
    int64_t lParam = 1 | int64_t(event.keysym.scancode & 0xFF) << 16;
    if (!down) lParam |= int64_t(3) << 30;
    else if (event.repeat) lParam |= int64_t(1) << 30;
    sdl::queueMessage(down ? WM_KEYDOWN : WM_KEYUP, vk, lParam);
}

void handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        if (!destroySent) sdl::queueMessage(WM_DESTROY, 0, 0);
        destroySent = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST: sdl::queueMessage(WM_KILLFOCUS, 0, 0); break;
    default: break;
    }
}

void handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: handleKey(event.key); break;
    case SDL_TEXTINPUT: queue.pushText(event.text.text); break;
    case SDL_WINDOWEVENT: handleWindowEvent(event.window); break;
    case SDL_QUIT:
        if (!destroySent) sdl::queueMessage(WM_DESTROY, 0, 0);
        destroySent = true;
        break;
    case SDL_RENDER_TARGETS_RESET: sdl::renderReset(false); break;
    case SDL_RENDER_DEVICE_RESET: sdl::renderReset(true); break;
    default: sdl::handleJoystickEvent(event); break;
    }
}

// Whether an event seen by the open box closes it. The box has the keyboard:
// a fresh press of Return or Escape closes it, other presses and typed text
// are its own. Releases and all other events go on to the queue, so that no
// key stays held for the game; a close request also closes the box.
bool closesBox(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN: {
        const SDL_Keycode sym = event.key.keysym.sym;
        return !event.key.repeat && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER || sym == SDLK_ESCAPE);
    }
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING: return false;
    case SDL_MOUSEBUTTONDOWN: {
        SDL_Point at{};
        const OverlayRect b = boxButton();
        const SDL_Rect button{b.x, b.y, b.w, b.h};
        return event.button.button == SDL_BUTTON_LEFT && sdl::pictureAt(event.button.x, event.button.y, &at.x, &at.y) &&
               SDL_PointInRect(&at, &button);
    }
    default:
        handleEvent(event);
        return event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
    }
}

// Drawn in the game's window, which holds the keyboard with or without a
// window manager; a box window of its own would not get it without one.
void runBox() {
    const int cursor = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);
    for (bool open = true; open;) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 100)) open = !closesBox(event);
        while (open && SDL_PollEvent(&event)) open = !closesBox(event);
        sdl::present();
    }
    SDL_ShowCursor(cursor);
}

}  // namespace

void messageBox(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    // Where nobody would see a box, stderr is all there is.
    if (!sdl::windowSeen()) return;
    openBox(caption, text);
    if (sdl::present() == Result::Ok) {
        SDL_RaiseWindow(sdl::window());
        runBox();
    }
    // Only without a picture to draw on: SDL's own box, whose OK both Return
    // and Escape press, though without a window manager it may not get the keys.
    else SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, sdl::window());
    closeBox();
}

void setLinkText(const char* text) { setOverlayLinkText(text); }

namespace sdl {

void queueMessage(uint32_t message, uint64_t wParam, int64_t lParam) { queue.push(message, wParam, lParam); }

}  // namespace sdl

bool peekMessage() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
    return queue.pending();
}

bool getMessage(Message& out) { return queue.take(out); }
void translateMessage(const Message& message) { queue.translate(message); }
void postQuitMessage(int exitCode) { queue.postQuit(exitCode); }

}  // namespace plat
