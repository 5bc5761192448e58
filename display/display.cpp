/*
 * Sets up the window, the display surfaces, the palette and the sprite sheet, shows finished
 * frames and releases it all again. InitDisplay drives the start, and the surface pointers filled
 * on the way are shared with the drawing code. Drawing goes to drawTarget, which SelectDrawTarget
 * points at one of the two display surfaces; PresentFrame then flips. RestoreSurfaces brings back
 * the surfaces and the sheet's picture after a loss, and ReleaseDisplay clears the pointers.
 */
#include "display/display.h"

#include <cstdio>
#include <ctime>

#include "core/random.h"
#include "display/bitmap_loader.h"

namespace vx {

plat::Surface* primarySurface = nullptr;
plat::Surface* backBuffer = nullptr;
plat::Surface* SpriteSheet = nullptr;
plat::Surface* drawTarget = nullptr;
bool displayCreated = false;

namespace {

// The error numbers the sprite sheet box shows as its caption.
constexpr unsigned kResourceNotFound = 1814;
constexpr unsigned kInvalidData = 13;

}  // namespace

bool InitDisplay(plat::WindowProcedure procedure) {
    // The window's creation sends WM_CREATE, which captures the joysticks.
    if (!plat::createWindow("DDX", procedure)) return false;
    if (!InitDirectDraw()) {
        plat::messageBox("You need DirectX V6 or higher!\n(Get it e.g. from the Internet)", "DirectX error");
        return false;
    }
    // Needs the surface that InitDirectDraw has just created, since it only fills it.
    if (!LoadSpriteSheet()) return false;
    plat::showCursor(false);
    return true;
}

bool InitDirectDraw() {
    if (!plat::createDisplay(kScreenWidth, kScreenHeight, &primarySurface, &backBuffer)) return false;
    // Set as soon as the pair exists, so that a failure further down still leaves ReleaseDisplay
    // with work to do.
    displayCreated = true;
    plat::fill(backBuffer, 0);
    plat::PaletteEntry palette[256];
    if (!LoadBitmapPalette("SPRITES", palette)) return false;
    // The palette goes in before LoadSpriteSheet runs, because the copy maps the bitmap's colours
    // onto the display palette.
    plat::setPalette(palette);
    SpriteSheet = plat::createSurface(kSheetWidth, kSheetHeight);
    if (!SpriteSheet) return false;
    SetSurfaceColourKey(SpriteSheet, rgb(0, 0, 0));
    drawTarget = primarySurface;
    seedRandom(uint32_t(std::time(nullptr)));
    return true;
}

bool LoadSpriteSheet() {
    plat::ResourceData resource{};
    Bitmap bitmap;
    unsigned error = 0;
    if (!plat::findResource("SPRITES", "BITMAP", &resource)) error = kResourceNotFound;
    else if (!readBitmap(resource.data, resource.size, bitmap)) error = kInvalidData;
    if (error) {
        char caption[16];
        std::snprintf(caption, sizeof caption, "%u", error);
        plat::messageBox("Fehler", caption);
        return false;
    }
    CopyBitmapToSurface(SpriteSheet, &bitmap, 0, 0, kSheetWidth, kSheetHeight);
    freeBitmap(bitmap);
    return true;
}

bool SelectDrawTarget(int32_t selector) {
    // A selector other than 0 and 1 leaves the target as it was, and the answer is still true.
    if (selector == 0) drawTarget = primarySurface;
    else if (selector == 1) drawTarget = backBuffer;
    return true;
}

plat::Surface* GetDrawTarget() { return drawTarget; }

bool ClearDrawTarget() {
    plat::fill(drawTarget, 0);
    return true;
}

namespace {

bool present(plat::Result (*flip)()) {
    for (;;) {
        switch (flip()) {
        case plat::Result::Ok:
            return true;
        case plat::Result::SurfaceLost:
            // Only the primary surface is restored and the flip is not tried again, so true here
            // means restored, not shown.
            return plat::restore(primarySurface) == plat::Result::Ok;
        case plat::Result::StillDrawing:
            continue;
        default:
            return false;
        }
    }
}

}  // namespace

bool PresentFrame() { return present(plat::flip); }
bool PresentFrameAgain() { return present(plat::flipAgain); }

plat::Result RestoreSurfaces() {
    plat::Result result = plat::restore(primarySurface);
    if (result == plat::Result::Ok) result = plat::restore(backBuffer);
    if (result == plat::Result::Ok) result = plat::restore(SpriteSheet);
    // As in DirectDraw, restoring gives back a surface's memory, not its picture, so the sheet is
    // filled from the resource again.
    if (result == plat::Result::Ok) LoadSpriteSheet();
    plat::messageBox("Surface lost", "Surface lost!");
    return result;
}

void ReleaseDisplay() {
    if (!displayCreated) return;
    // The display pair belongs to the backend, which releases both together.
    plat::releaseDisplay();
    primarySurface = nullptr;
    backBuffer = nullptr;
    plat::releaseSurface(SpriteSheet);
    SpriteSheet = nullptr;
    drawTarget = nullptr;
    displayCreated = false;
}

void resetDisplayState() {
    ReleaseDisplay();
    // ReleaseDisplay returns early when no pair was made; this clears the pointers in that case
    // too.
    primarySurface = backBuffer = SpriteSheet = drawTarget = nullptr;
}

}  // namespace vx
