// The game's pixel typeface: 8 rows a glyph (7 above the baseline, one for
// descenders), proportional widths, one pixel between letters.
#pragma once

#include <string_view>

#include "assets/art/canvas.h"

namespace art {

constexpr int kGlyphRows = 8;

// Width of the text in pixels at the given scale; `gap` pixels between
// letters (by default one glyph pixel).
int textWidth(std::string_view text, int scale = 1, int gap = 0);
// Adds the text's pixels, each `scale` pixels square, to the shape at (x, y).
void addText(Shape& s, int x, int y, std::string_view text, int scale = 1, int gap = 0);

}  // namespace art
