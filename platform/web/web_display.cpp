// The window is the page's canvas: the 640 x 480 picture converted through
// the palette into RGBA and handed to the canvas, which the page scales by
// whole factors without smoothing.
#include <emscripten/emscripten.h>

#include <vector>

#include "platform/common/frame_convert.h"
#include "platform/common/overlay.h"
#include "platform/common/surface.h"
#include "platform/web/web_backend.h"

extern "C" {
// web_library.js
int vxWebCanvas(int width, int height);
void vxWebShow(const uint32_t* pixels, int width, int height);
void vxWebFullscreen();
void vxWebCursor(int visible);
}

namespace plat {

namespace {

struct Display {
    WindowProcedure procedure = nullptr;
    Surface* primary = nullptr;
    Surface* backBuffer = nullptr;
    std::vector<uint32_t> rgba;
    uint32_t frames = 0;
    web::PresentHook presented = nullptr;
};
Display display;

// The overlay draws 0xAARRGGBB words; the canvas takes bytes R, G, B, A,
// which a little-endian word holds as 0xAABBGGRR.
void toCanvasOrder(std::vector<uint32_t>& pixels) {
    for (uint32_t& p : pixels) p = (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
}

}  // namespace

bool createWindow(const char*, WindowProcedure procedure) {
    display.procedure = procedure;
    if (procedure) procedure(WM_CREATE, 0, 0);
    return true;
}

void destroyWindow() {
    releaseDisplay();
    display.procedure = nullptr;
}

void showCursor(bool visible) { vxWebCursor(visible); }

void dispatchMessage(const Message& message) {
    if (display.procedure) display.procedure(message.message, message.wParam, message.lParam);
}

bool createDisplay(int width, int height, Surface** primary, Surface** backBuffer) {
    if (!vxWebCanvas(width, height) || !createSurfacePair(width, height, primary, backBuffer)) return false;
    display.primary = *primary;
    display.backBuffer = *backBuffer;
    display.rgba.assign(size_t(width) * size_t(height), 0);
    return true;
}

void releaseDisplay() {
    releaseSurface(display.primary);
    releaseSurface(display.backBuffer);
    display.primary = display.backBuffer = nullptr;
}

Result flip() {
    if (!display.primary) return Result::Failed;
    // Numbered as the headless backend numbers them, a lost picture too.
    const uint32_t frame = display.frames++;
    if (display.primary->lost || display.backBuffer->lost) return Result::SurfaceLost;
    swapSurfacePixels(display.primary, display.backBuffer);
    web::present();
    if (display.presented) display.presented(frame);
    return Result::Ok;
}

// Never online in the browser; the same as a flip all the same.
Result flipAgain() { return flip(); }

namespace web {

bool present() {
    if (!display.primary) return false;
    const int w = display.primary->width, h = display.primary->height;
    uint32_t table[256];
    buildArgbTable(displayPalette(), table);
    convertIndexedFrame(display.primary->pixels.get(), w, table, display.rgba.data(), w * 4, w, h);
    drawOverlay(display.rgba.data(), w * 4, w, h, 1, timeMs());
    toCanvasOrder(display.rgba);
    vxWebShow(display.rgba.data(), w, h);
    return true;
}

uint32_t frameCount() { return display.frames; }
void setFrameCount(uint32_t frame) { display.frames = frame; }
void setPresentHook(PresentHook hook) { display.presented = hook; }

bool shownPicture(const uint8_t** pixels, const PaletteEntry** palette) {
    if (!display.primary) return false;
    *pixels = display.primary->pixels.get();
    *palette = displayPalette();
    return true;
}

void toggleFullscreen() { vxWebFullscreen(); }

}  // namespace web

}  // namespace plat

// Frames presented so far, for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t vxFrameCount() { return plat::web::frameCount(); }
