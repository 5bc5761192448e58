// The page face behind plat::beginText/textOut, open to tests: which file was
// chosen, the fallback order, and how often a line was really rasterized.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace plat {

// The renderer behind beginText, setTextColour, textOut and endText: each
// backend's versions of those pass their calls on to these.
void ttfBeginText(Surface* target, int cellHeight, int cellWidth);
void ttfSetTextColour(uint8_t red, uint8_t green, uint8_t blue);
void ttfTextOut(int x, int y, const char* text, int count);
void ttfEndText();

// Face files in order of preference: the requested face when the user has it,
// then our packaged faces, then whatever fontconfig offers for sans-serif.
std::vector<std::string> pageFaceCandidates();
// Makes the first file that opens as a usable face the page face (fonts of
// every cell size are opened from it afterwards); its index, or -1 when none is.
int choosePageFace(const std::vector<std::string>& files);
// The file in use, empty while none could be opened.
const std::string& pageFaceFile();
// Lines rendered by the face so far; a cached line does not count again.
uint64_t textRasterCount();
// Closes the fonts and forgets the face and the cache; the next text pass
// chooses the face again.
void closePageText();

// A line of the page face over 32-bit xRGB pixels (pitch bytes a row) that
// show a width x height picture with each of its pixels a factor x factor
// block: the platform's own captions and boxes, drawn over a converted
// picture and never into the game's surfaces. x, y and the answer are in
// picture pixels: the line's width, 0 without a face. Null pixels only measure.
int overlayText(void* pixels, int32_t pitch, int width, int height, int factor, int x, int y, int cellHeight,
                int cellWidth, uint32_t rgb, const char* line);

}  // namespace plat
