// Files the art program writes: the sheet as an 8-bit bitmap, PNG pictures,
// the enlarged preview and the application icon.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/art/canvas.h"

namespace art {

bool writeSheetBitmap(const std::string& path, const Image& sheet);
// RGBA, 4 bytes a pixel, rows top-down.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
// The sheet enlarged `scale` times on a grid, with row and frame numbers.
bool writePreview(const std::string& path, const Image& sheet, int scale);
// 256 x 256: a Vrillox and the blue ship on a dark rounded square.
bool writeIcon(const std::string& path, const Image& sheet);

}  // namespace art
