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
#include "tests/foundation/sdl_test_support.h"

namespace {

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

// Shows a box while each event is pushed the given milliseconds after it opens.
void boxWhile(std::initializer_list<std::pair<Uint32, Later*>> pushes) {
    std::vector<SDL_TimerID> timers;
    for (const auto& [ms, later] : pushes) timers.push_back(SDL_AddTimer(ms, pushLater, later));
    plat::messageBox("Could not Save Hiscores!", "File access error");
    for (SDL_TimerID timer : timers) SDL_RemoveTimer(timer);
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
    plat::showCaption("Saved vrillox-0001.png", false, plat::timeMs());
    for (int factor : {1, 2, 3}) {
        const int w = 640 * factor, h = 480 * factor;
        std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0);
        plat::drawOverlay(pixels.data(), w * 4, 640, 480, factor, plat::timeMs());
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
    plat::showCaption("Saved vrillox-0001.png", false, plat::timeMs());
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

// With lines of the link, F11 shows and hides them bottom right; without any,
// F11 is a key of the game like the others.
TEST_F(SdlOverlay, F11ShowsTheLinkLinesOnlyWhileThereAreAny) {
    const auto panelAt = [](int x, int y) {
        std::vector<uint32_t> pixels(size_t(640) * 480, 0);
        plat::drawOverlay(pixels.data(), 640 * 4, 640, 480, 1, plat::timeMs());
        return at(pixels, 640, x, y);
    };
    plat::setLinkText("");
    SDL_Event press[] = {keyEvent(true, SDL_SCANCODE_F11, SDLK_F11), keyEvent(false, SDL_SCANCODE_F11, SDLK_F11)};
    for (SDL_Event& e : press) SDL_PushEvent(&e);
    std::vector<plat::Message> got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, plat::WM_KEYDOWN);
    EXPECT_EQ(got[0].wParam, uint64_t(plat::VK_F11));
    EXPECT_EQ(panelAt(631, 471), 0u);

    plat::setLinkText("round trip 48 ms\nrollbacks 2.0 a second");
    EXPECT_EQ(panelAt(631, 471), 0u) << "shown before F11";
    for (SDL_Event& e : press) SDL_PushEvent(&e);
    EXPECT_TRUE(drain().empty()) << "F11 reached the game while it shows the link";
    // Two lines of 18 rows and 8 more: 44 rows high, standing 8 pixels off
    // the right and bottom edges, so its edge runs along column 631 from row
    // 428 to row 471.
    EXPECT_EQ(panelAt(631, 471), 0x5A668Cu);
    EXPECT_EQ(panelAt(632, 471), 0u);
    EXPECT_EQ(panelAt(631, 472), 0u);
    EXPECT_EQ(panelAt(631, 428), 0x5A668Cu);
    EXPECT_EQ(panelAt(631, 427), 0u);
    EXPECT_EQ(panelAt(630, 470), 0x161A28u);
    for (SDL_Event& e : press) SDL_PushEvent(&e);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(panelAt(631, 471), 0u) << "hidden by the second F11";
    plat::setLinkText(nullptr);
}

TEST_F(SdlOverlay, TheBoxHasTheKeysUntilAFreshReturnEnterOrEscape) {
    for (SDL_Keycode closer : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_ESCAPE}) {
        // Before the closing press: a press, its typed character, a held
        // Return repeating and a release. Only the release is the game's.
        SDL_Event events[] = {keyEvent(true, SDL_SCANCODE_A, SDLK_a), textEvent("a"),
                              keyEvent(true, SDL_SCANCODE_RETURN, SDLK_RETURN, 0, true),
                              keyEvent(false, SDL_SCANCODE_LEFT, SDLK_LEFT)};
        for (SDL_Event& e : events) SDL_PushEvent(&e);
        Later later{keyEvent(true, SDL_GetScancodeFromKey(closer), closer)};
        boxWhile({{200, &later}});
        EXPECT_TRUE(later.pushed) << SDL_GetKeyName(closer) << ": the box closed before its closing key";
        EXPECT_EQ(plat::boxButton().w, 0) << "the box is still open";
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
    plat::openBox("File access error", "Could not Save Hiscores!");
    plat::drawOverlay(scratch.data(), 640 * 4, 640, 480, 1, plat::timeMs());
    const plat::OverlayRect button = plat::boxButton();
    plat::closeBox();
    ASSERT_GT(button.w, 0);
    Later beside{clickAt(button.x - 3, button.y + button.h / 2)};
    Later on{clickAt(button.x + button.w / 2, button.y + button.h / 2)};
    boxWhile({{100, &beside}, {300, &on}});
    EXPECT_TRUE(beside.pushed);
    EXPECT_TRUE(on.pushed) << "the click beside OK closed the box";
    EXPECT_TRUE(drain().empty());
}

TEST_F(SdlOverlay, ACloseRequestClosesTheBox) {
    // Escape would close it after two seconds: the close request must come first.
    Later close{}, escape{keyEvent(true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)};
    close.event.type = SDL_WINDOWEVENT;
    close.event.window.event = SDL_WINDOWEVENT_CLOSE;
    boxWhile({{100, &close}, {2000, &escape}});
    EXPECT_TRUE(close.pushed);
    EXPECT_FALSE(escape.pushed) << "the close request did not close the box";
    const auto got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, plat::WM_DESTROY) << "the close request is the game's once the box is gone";
}

}  // namespace
