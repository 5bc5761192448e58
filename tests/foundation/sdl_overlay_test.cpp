// What the SDL backend draws over the picture, under Xvfb: the screenshot
// caption, where it stands at each scale and that the game's surfaces never
// get it, and the message box, which has the keyboard until a fresh Return,
// keypad Enter or Escape, a click on OK or a close request.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

std::vector<plat::Message> dispatched;

void record(uint32_t message, uintptr_t wParam, intptr_t lParam) { dispatched.push_back({message, wParam, lParam}); }

std::vector<plat::Message> drain() {
    dispatched.clear();
    SDL_PumpEvents();
    while (plat::peekMessage()) {
        plat::Message message;
        if (!plat::getMessage(message)) break;
        plat::translateMessage(message);
        plat::dispatchMessage(message);
    }
    return dispatched;
}

SDL_Event key(bool down, SDL_Scancode scancode, SDL_Keycode sym, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    return event;
}

// An event pushed from SDL's timer thread while the box is open; the flag
// says it was pushed before the box returned.
struct Later {
    SDL_Event event;
    std::atomic<bool> pushed{false};
};

Uint32 pushLater(Uint32, void* param) {
    auto* later = static_cast<Later*>(param);
    later->pushed = true;
    SDL_PushEvent(&later->event);
    return 0;
}

class SdlOverlay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
        ASSERT_TRUE(plat::createWindow("DDX", record));
        ASSERT_TRUE(plat::createDisplay(640, 480, &primary, &backBuffer));
    }
    static void TearDownTestSuite() { plat::destroyWindow(); }
    void SetUp() override { drain(); }

    static plat::Surface* primary;
    static plat::Surface* backBuffer;
};
plat::Surface* SdlOverlay::primary = nullptr;
plat::Surface* SdlOverlay::backBuffer = nullptr;

uint32_t at(const std::vector<uint32_t>& pixels, int width, int x, int y) {
    return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
}

TEST_F(SdlOverlay, TheCaptionStandsBottomLeftAtEveryScale) {
    plat::sdl::showCaption("Saved vrillox-0001.png", false);
    for (int factor : {1, 2, 3}) {
        const int w = 640 * factor, h = 480 * factor;
        std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0);
        plat::sdl::drawOverlay(pixels.data(), w * 4, 640, 480, factor);
        // The panel spans rows 448..471 of the picture from column 8: its
        // edge, then its inside, each picture pixel a factor x factor block.
        const int top = 448 * factor, left = 8 * factor;
        EXPECT_EQ(at(pixels, w, left, top), 0x5A668Cu) << factor;
        EXPECT_EQ(at(pixels, w, left + factor - 1, top + factor - 1), 0x5A668Cu) << factor;
        EXPECT_EQ(at(pixels, w, left + factor, top + factor), 0x161A28u) << factor;
        EXPECT_EQ(at(pixels, w, left - 1, top), 0u) << factor;
        EXPECT_EQ(at(pixels, w, left, top - 1), 0u) << factor;
        EXPECT_EQ(at(pixels, w, left, 472 * factor), 0u) << factor;
        EXPECT_EQ(at(pixels, w, left, 472 * factor - 1), 0x5A668Cu) << factor;
        // Nothing above the panel, and text inside it.
        size_t above = 0, ink = 0;
        for (int y = 0; y < top; ++y)
            for (int x = 0; x < w; ++x) above += at(pixels, w, x, y) != 0;
        for (int y = top + factor; y < 471 * factor; ++y)
            for (int x = left + factor; x < 320 * factor; ++x) {
                const uint32_t p = at(pixels, w, x, y);
                ink += p != 0x161A28u && p != 0x5A668Cu && p != 0;
            }
        EXPECT_EQ(above, 0u) << factor;
        EXPECT_GT(ink, size_t(50 * factor * factor)) << "no text in the caption at factor " << factor;
    }
}

TEST_F(SdlOverlay, TheGamesSurfacesNeverGetTheCaption) {
    plat::sdl::showCaption("Saved vrillox-0001.png", false);
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(plat::lock(backBuffer, &pixels, &pitch), plat::Result::Ok);
    std::memset(pixels, 7, size_t(pitch) * 480);
    plat::unlock(backBuffer);
    ASSERT_EQ(plat::flip(), plat::Result::Ok);
    ASSERT_EQ(plat::sdl::present(), plat::Result::Ok);
    ASSERT_EQ(plat::lock(primary, &pixels, &pitch), plat::Result::Ok);
    size_t other = 0;
    for (size_t i = 0; i < size_t(pitch) * 480; ++i) other += pixels[i] != 7;
    plat::unlock(primary);
    EXPECT_EQ(other, 0u) << "the caption was drawn into the game's picture";
}

TEST_F(SdlOverlay, TheBoxHasTheKeysUntilAFreshReturnEnterOrEscape) {
    for (SDL_Keycode closer : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_ESCAPE}) {
        // Before the closing press: a press, its typed character, a held
        // Return repeating and a release. Only the release is the game's.
        SDL_Event events[] = {key(true, SDL_SCANCODE_A, SDLK_a), {}, key(true, SDL_SCANCODE_RETURN, SDLK_RETURN, true),
                              key(false, SDL_SCANCODE_LEFT, SDLK_LEFT)};
        events[1].type = SDL_TEXTINPUT;
        SDL_strlcpy(events[1].text.text, "a", sizeof events[1].text.text);
        for (SDL_Event& e : events) SDL_PushEvent(&e);
        Later later{key(true, SDL_GetScancodeFromKey(closer), closer)};
        const SDL_TimerID timer = SDL_AddTimer(200, pushLater, &later);
        plat::messageBox("Could not Save Hiscores!", "File access error");
        SDL_RemoveTimer(timer);
        EXPECT_TRUE(later.pushed) << SDL_GetKeyName(closer) << ": the box closed before its closing key";
        EXPECT_EQ(plat::sdl::boxButton().w, 0) << "the box is still open";
        const auto got = drain();
        ASSERT_EQ(got.size(), 1u) << SDL_GetKeyName(closer);
        EXPECT_EQ(got[0].message, plat::WM_KEYUP);
        EXPECT_EQ(got[0].wParam, plat::VK_LEFT);
    }
}

// A left click at picture pixel (x, y) of the window.
SDL_Event clickAt(int x, int y) {
    // The picture fills the window by a whole factor, centred.
    int w = 0, h = 0;
    SDL_GetWindowSize(plat::sdl::window(), &w, &h);
    const int factor = std::max(1, std::min(w / 640, h / 480));
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.state = SDL_PRESSED;
    click.button.x = (w - 640 * factor) / 2 + x * factor;
    click.button.y = (h - 480 * factor) / 2 + y * factor;
    return click;
}

TEST_F(SdlOverlay, AClickOnOkClosesTheBoxAndAClickBesideItDoesNot) {
    // Where the box will put its button, from a box drawn off screen.
    std::vector<uint32_t> scratch(640 * 480);
    plat::sdl::openBox("Surface lost!", "Surface lost");
    plat::sdl::drawOverlay(scratch.data(), 640 * 4, 640, 480, 1);
    const SDL_Rect button = plat::sdl::boxButton();
    plat::sdl::closeBox();
    ASSERT_GT(button.w, 0);
    Later beside{clickAt(button.x - 3, button.y + button.h / 2)};
    Later on{clickAt(button.x + button.w / 2, button.y + button.h / 2)};
    const SDL_TimerID first = SDL_AddTimer(100, pushLater, &beside);
    const SDL_TimerID second = SDL_AddTimer(300, pushLater, &on);
    plat::messageBox("Surface lost", "Surface lost!");
    SDL_RemoveTimer(first);
    SDL_RemoveTimer(second);
    EXPECT_TRUE(beside.pushed);
    EXPECT_TRUE(on.pushed) << "the click beside OK closed the box";
    EXPECT_TRUE(drain().empty());
}

TEST_F(SdlOverlay, ACloseRequestClosesTheBox) {
    // Escape would close it after two seconds: the close request must come first.
    Later close{}, escape{key(true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)};
    close.event.type = SDL_WINDOWEVENT;
    close.event.window.event = SDL_WINDOWEVENT_CLOSE;
    const SDL_TimerID first = SDL_AddTimer(100, pushLater, &close);
    const SDL_TimerID second = SDL_AddTimer(2000, pushLater, &escape);
    plat::messageBox("Surface lost", "Surface lost!");
    SDL_RemoveTimer(first);
    SDL_RemoveTimer(second);
    EXPECT_TRUE(close.pushed);
    EXPECT_FALSE(escape.pushed) << "the close request did not close the box";
    const auto got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, plat::WM_DESTROY) << "the close request is the game's once the box is gone";
}

}  // namespace
