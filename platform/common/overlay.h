// What a backend draws over the converted picture, never into the game's
// surfaces: the caption of a screenshot, shown for a moment, the link's lines
// that F11 shows or hides, and the open message box.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

struct OverlayRect {
    int x, y, w, h;
};

// nowMs: the platform clock (timeMs) now.
void showCaption(const std::string& text, bool failed, uint32_t nowMs);
void openBox(const char* caption, const char* text);
void closeBox();
// The OK button of the open box, in picture pixels; 0 wide while none is open.
OverlayRect boxButton();
// The lines setLinkText gives; empty text: none.
void setOverlayLinkText(const char* text);
// Whether there are link lines, which F11 shows or hides.
bool hasLinkLines();
void toggleLinkLines();
// pixels show the width x height picture, each of its pixels a factor x
// factor block of 32-bit xRGB (pitch bytes a row).
void drawOverlay(void* pixels, int32_t pitch, int width, int height, int factor, uint32_t nowMs);

}  // namespace plat
