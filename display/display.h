// The window, the 640 x 480 8-bit display, the sprite sheet surface and the
// palette; the draw target every primitive and text pass uses.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vx {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kSheetWidth = 320;
constexpr int kSheetHeight = 200;

extern plat::Surface* primarySurface;
extern plat::Surface* backBuffer;
extern plat::Surface* SpriteSheet;
extern plat::Surface* drawTarget;  // what every primitive and text pass draws into
extern bool displayCreated;        // the pair is made, so ReleaseDisplay has work to do

// The window gets the procedure that handles its messages. False on
// failure (its boxes shown).
bool InitDisplay(plat::WindowProcedure procedure);
bool InitDirectDraw();
bool LoadSpriteSheet();
bool SelectDrawTarget(int32_t selector);
plat::Surface* GetDrawTarget();
bool ClearDrawTarget();
bool PresentFrame();
// The picture of the frame shown last, drawn again, in its place.
bool PresentFrameAgain();
plat::Result RestoreSurfaces();
void ReleaseDisplay();

void resetDisplayState();

}  // namespace vx
