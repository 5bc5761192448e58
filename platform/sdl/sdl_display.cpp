// The window and the 640 x 480 picture: surfaces in memory, converted through
// the palette into a streaming texture and scaled by whole factors.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/common/frame_convert.h"
#include "platform/common/surface.h"
#include "platform/sdl/sdl_backend.h"

namespace plat {

namespace {

constexpr int kWindowedWidth = 1280;
constexpr int kWindowedHeight = 960;

struct Display {
    bool created = false;
    SDL_Window* window = nullptr;  // null when there is no display to show it on
    WindowProcedure procedure = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    Surface* primary = nullptr;
    Surface* backBuffer = nullptr;
    int width = 0;
    int height = 0;
    // Without a GPU the picture is converted and scaled by us straight into
    // the window's own pixels: no texture, no second copy, no scaled blit.
    bool drawsIntoWindow = false;
    bool fullscreen = true;
    bool joysticksReady = false;
};
Display display;

SDL_Texture* createTexture() {
    SDL_Texture* texture = SDL_CreateTexture(display.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                             display.width, display.height);
    // The picture is opaque: a format with alpha would otherwise be blended pixel by pixel.
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    return texture;
}

// The largest whole factor that fits, centred; a smaller output shrinks to fit.
SDL_Rect pictureRect(int outW, int outH) {
    int w = display.width, h = display.height;
    const int factor = std::min(outW / display.width, outH / display.height);
    if (factor >= 1) {
        w *= factor;
        h *= factor;
    } else if (outW * display.height < outH * display.width) {
        w = outW;
        h = outW * display.height / display.width;
    } else {
        h = outH;
        w = outH * display.width / display.height;
    }
    return {(outW - w) / 2, (outH - h) / 2, w, h};
}

// An "accelerated" OpenGL renderer on a machine without a GPU is Mesa drawing
// on the CPU with a thread per core; SDL's own software renderer scales one
// small texture for a fraction of that cost.
bool rendersOnTheCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (SDL_strstr(name, soft)) return true;
    return false;
}

bool driverShowsNothing() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

SDL_Window* noDisplay(const char* reason) {
    std::fprintf(stderr, "vrillox: cannot open the display: %s\n", reason);
    return nullptr;
}

// The window on the screen; null, with the reason on stderr, when there is
// no display to show it on.
SDL_Window* openWindow(const char* title) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return noDisplay(SDL_GetError());
    // Without a display SDL falls back to a driver that shows nothing: a
    // window nobody sees is made only for whoever asks for that driver.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if ((!asked || !*asked) && driverShowsNothing()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return noDisplay("no screen to show a window on (no X11 or Wayland display answered)");
    }
    // Made at the desktop's size, so that it covers the screen even where no
    // window manager honours the full-screen request.
    SDL_Rect desktop{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowedWidth, kWindowedHeight};
    SDL_GetDisplayBounds(0, &desktop);
    SDL_Window* window = SDL_CreateWindow(title, desktop.x, desktop.y, desktop.w, desktop.h,
                                          SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        const std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return noDisplay(reason.c_str());
    }
    return window;
}

}  // namespace

// ---------------------------------------------------------------- window

// The window stands for the program even without a display: the display's
// set-up is what then fails, so that the game reports it as such.
bool createWindow(const char* title, WindowProcedure procedure) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    display.created = true;
    display.window = openWindow(title);
    display.fullscreen = true;
    // Without joystick support the game simply finds no joysticks.
    display.joysticksReady = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
    if (display.window) {
        SDL_StartTextInput();
        SDL_RaiseWindow(display.window);
    }
    display.procedure = procedure;
    if (procedure) procedure(WM_CREATE, 0, 0);
    return true;
}

void destroyWindow() {
    if (!display.created) return;
    sdl::closeJoysticks();
    if (display.joysticksReady) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    display.joysticksReady = false;
    releaseDisplay();
    if (display.window) {
        SDL_DestroyWindow(display.window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    display.window = nullptr;
    display.procedure = nullptr;
    display.created = false;
}

void showCursor(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void dispatchMessage(const Message& message) {
    if (display.procedure) display.procedure(message.message, message.wParam, message.lParam);
}

namespace sdl {

SDL_Window* window() { return display.window; }

bool windowSeen() { return display.window && !driverShowsNothing(); }

const Surface* shownPicture() { return display.primary; }

void toggleFullscreen() {
    if (!display.window) return;
    display.fullscreen = !display.fullscreen;
    const int screen = SDL_GetWindowDisplayIndex(display.window);
    if (display.fullscreen) {
        SDL_Rect desktop{};
        if (SDL_GetDisplayBounds(screen, &desktop) == 0) {
            SDL_SetWindowPosition(display.window, desktop.x, desktop.y);
            SDL_SetWindowSize(display.window, desktop.w, desktop.h);
        }
        SDL_SetWindowFullscreen(display.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(display.window, 0);
        // 1280 x 960, or the largest whole multiple of the picture a smaller desktop holds.
        int w = kWindowedWidth, h = kWindowedHeight;
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(screen, &usable) == 0 &&
            (usable.w < w || usable.h < h)) {
            const int factor = std::max(1, std::min(usable.w / display.width, usable.h / display.height));
            w = display.width * factor;
            h = display.height * factor;
        }
        SDL_SetWindowSize(display.window, w, h);
        SDL_SetWindowPosition(display.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
}

void renderReset(bool deviceLost) {
    markAllSurfacesLost();
    if (deviceLost && display.renderer) {
        if (display.texture) SDL_DestroyTexture(display.texture);
        display.texture = createTexture();
    }
}

bool pictureAt(int x, int y, int* pictureX, int* pictureY) {
    if (!display.window || display.width <= 0) return false;
    int windowW = 0, windowH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(display.window, &windowW, &windowH);
    if (display.renderer) SDL_GetRendererOutputSize(display.renderer, &outW, &outH);
    else SDL_GetWindowSizeInPixels(display.window, &outW, &outH);
    if (windowW <= 0 || windowH <= 0) return false;
    const SDL_Rect picture = pictureRect(outW, outH);
    const SDL_Point out{x * outW / windowW, y * outH / windowH};
    if (!SDL_PointInRect(&out, &picture)) return false;
    *pictureX = (out.x - picture.x) * display.width / picture.w;
    *pictureY = (out.y - picture.y) * display.height / picture.h;
    return true;
}

}  // namespace sdl

// ---------------------------------------------------------------- display

bool createDisplay(int width, int height, Surface** primary, Surface** backBuffer) {
    if (!display.window) return false;
    display.width = width;
    display.height = height;
    // No vsync: the game paces itself.
    display.renderer = SDL_CreateRenderer(display.window, -1, SDL_RENDERER_ACCELERATED);
    if (!display.renderer || rendersOnTheCpu(display.renderer)) {
        if (display.renderer) SDL_DestroyRenderer(display.renderer);
        display.renderer = nullptr;
        // Else SDL would hand the window's pixels to OpenGL again.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        const Uint32 format = SDL_GetWindowPixelFormat(display.window);
        display.drawsIntoWindow = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
        if (!display.drawsIntoWindow) display.renderer = SDL_CreateRenderer(display.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (display.renderer) display.texture = createTexture();
    if ((!display.texture && !display.drawsIntoWindow) || !createSurfacePair(width, height, primary, backBuffer)) {
        releaseDisplay();
        return false;
    }
    display.primary = *primary;
    display.backBuffer = *backBuffer;
    return true;
}

void releaseDisplay() {
    releaseSurface(display.primary);
    releaseSurface(display.backBuffer);
    display.primary = display.backBuffer = nullptr;
    if (display.texture) SDL_DestroyTexture(display.texture);
    if (display.renderer) SDL_DestroyRenderer(display.renderer);
    display.texture = nullptr;
    display.renderer = nullptr;
    display.drawsIntoWindow = false;
}

namespace {

// Our conversion into the window's own 32-bit pixels, scaled by whole factors.
Result showInWindow(const uint32_t table[256]) {
    SDL_Surface* out = SDL_GetWindowSurface(display.window);
    if (!out) return Result::Failed;
    SDL_Rect picture = pictureRect(out->w, out->h);
    const int factor = picture.w / display.width;
    // Only the bars around the picture are cleared; the picture covers the rest.
    const SDL_Rect bars[4] = {{0, 0, out->w, picture.y},
                              {0, picture.y + picture.h, out->w, out->h - picture.y - picture.h},
                              {0, picture.y, picture.x, picture.h},
                              {picture.x + picture.w, picture.y, out->w - picture.x - picture.w, picture.h}};
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(out, &bar, 0);
    if (factor >= 1) {
        if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return Result::Failed;
        auto* pixels =
            static_cast<uint8_t*>(out->pixels) + size_t(picture.y) * size_t(out->pitch) + size_t(picture.x) * 4;
        convertIndexedFrameScaled(display.primary->pixels.get(), display.primary->width, table, pixels, out->pitch,
                                  display.width, display.height, factor);
        drawOverlay(pixels, out->pitch, display.width, display.height, factor, timeMs());
        if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    } else {
        // A window smaller than the picture: SDL shrinks a converted copy.
        SDL_Surface* full = SDL_CreateRGBSurfaceWithFormat(0, display.width, display.height, 32, out->format->format);
        if (!full) return Result::Failed;
        convertIndexedFrame(display.primary->pixels.get(), display.primary->width, table, full->pixels, full->pitch,
                            display.width, display.height);
        drawOverlay(full->pixels, full->pitch, display.width, display.height, 1, timeMs());
        SDL_BlitScaled(full, nullptr, out, &picture);
        SDL_FreeSurface(full);
    }
    return SDL_UpdateWindowSurface(display.window) == 0 ? Result::Ok : Result::Failed;
}

}  // namespace

Result sdl::present() {
    if (!display.primary || (!display.texture && !display.drawsIntoWindow)) return Result::Failed;
    uint32_t table[256];
    buildArgbTable(displayPalette(), table);
    if (display.drawsIntoWindow) return showInWindow(table);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(display.texture, nullptr, &pixels, &pitch) != 0) return Result::Failed;
    convertIndexedFrame(display.primary->pixels.get(), display.primary->width, table, pixels, pitch, display.width,
                        display.height);
    drawOverlay(pixels, pitch, display.width, display.height, 1, timeMs());
    SDL_UnlockTexture(display.texture);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(display.renderer, &outW, &outH);
    const SDL_Rect picture = pictureRect(outW, outH);
    if (picture.w != outW || picture.h != outH) {
        SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, 255);
        SDL_RenderClear(display.renderer);
    }
    SDL_RenderCopy(display.renderer, display.texture, nullptr, &picture);
    SDL_RenderPresent(display.renderer);
    return Result::Ok;
}

Result flip() {
    if (!display.primary || (!display.texture && !display.drawsIntoWindow)) return Result::Failed;
    if (display.primary->lost || display.backBuffer->lost) return Result::SurfaceLost;
    swapSurfacePixels(display.primary, display.backBuffer);
    return sdl::present();
}

Result flipAgain() { return flip(); }

}  // namespace plat
