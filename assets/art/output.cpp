/*
 * Exports the finished sheet as an 8-bit bitmap and two PNG pictures. The bitmap keeps the palette
 * indices and carries the colour table with them. The preview and the icon are instead composed as
 * RGBA in a Picture, looking colours up in the same cached palette, and both leave through
 * writePng. Every writer reports failure by returning false.
 */
#include "assets/art/output.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "assets/art/typeface.h"
#include "display/palette.h"

namespace art {

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// Filled on the first call and kept for the whole run. With 256 entries, any 8-bit index is in
// range.
const plat::PaletteEntry* palette() {
    static plat::PaletteEntry entries[256];
    static bool ready = false;
    if (!ready) vx::gamePalette(entries), ready = true;
    return entries;
}

// Writes the low byte first whatever the host's byte order, as the bitmap format requires; bits
// above the sixteenth are dropped.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// An RGBA picture being composed.
struct Picture {
    int width, height;
    std::vector<uint8_t> rgba;
    Picture(int w, int h, Rgba fill) : width(w), height(h), rgba(size_t(w) * h * 4) {
        for (size_t i = 0; i < size_t(w) * h; ++i) set(int(i % w), int(i / w), fill);
    }
    void set(int x, int y, Rgba c) {
        // Clipping here lets labels and grid lines run past the border without checks of their
        // own. A pixel is replaced, alpha included, not blended.
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
};

// Index 0 comes out opaque like any other, so callers must handle transparent pixels before
// asking.
Rgba colourOf(uint8_t index) {
    const plat::PaletteEntry& e = palette()[index];
    return Rgba{e.red, e.green, e.blue, 255};
}

// Labels of the preview in the game's own typeface.
void label(Picture& pic, int x, int y, const std::string& text, int scale, Rgba colour) {
    Shape s(textWidth(text, scale), kGlyphRows * scale);
    addText(s, 0, 0, text, scale);
    for (int j = 0; j < s.height; ++j)
        for (int i = 0; i < s.width; ++i)
            if (s.in(i, j)) pic.set(x + i, y + j, colour);
}

}  // namespace

bool writeSheetBitmap(const std::string& path, const Image& sheet) {
    // File header, info header and colour table: 14 + 40 + 1024 = 1078 bytes, which is also where
    // the pixels start. A 320 x 200 sheet adds 64000, for a file of 65078.
    constexpr uint32_t kHeaders = 14 + 40 + 256 * 4;
    const uint32_t pixels = uint32_t(sheet.width * sheet.height);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, kHeaders + pixels);
    put32(out, 0);
    put32(out, kHeaders);
    put32(out, 40);
    put32(out, uint32_t(sheet.width));
    put32(out, uint32_t(sheet.height));  // positive: rows bottom-up
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);  // uncompressed
    put32(out, pixels);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);  // colours used 0: all 256
    put32(out, 0);
    for (int i = 0; i < 256; ++i) {
        const plat::PaletteEntry& e = palette()[i];
        // The format stores a colour as blue, green, red and a reserved zero.
        out.insert(out.end(), {e.blue, e.green, e.red, 0});
    }
    // Bitmap rows must fill a multiple of four bytes. A width of 320 already does, so no padding
    // is written, and a new sheet width must keep to that.
    for (int y = sheet.height - 1; y >= 0; --y)
        for (int x = 0; x < sheet.width; ++x) out.push_back(sheet.at(x, y));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Closing comes first in the test, so the file is closed even after a short write, and an
    // error while flushing also counts as failure.
    return std::fclose(f) == 0 && ok;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, which then returns nonzero, so failed
    // setup and failed writing share one cleanup. The null check must stay first, because
    // png_jmpbuf needs a valid png.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The buffer must hold width * height * 4 bytes, rows from the top without gaps.
    for (int y = 0; y < height; ++y) png_write_row(png, &rgba[size_t(y) * width * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

bool writePreview(const std::string& path, const Image& sheet, int scale) {
    // Each sheet row gets a band of frame numbers above it; row numbers sit on the left.
    constexpr int kLeft = 32, kBand = 12;
    const Rgba background{40, 40, 56, 255}, grid{90, 90, 120, 255}, text{230, 220, 160, 255};
    // At scale 4 a row takes 64 pixels plus a band of 12, so row 0 starts at 12, row 1 at 88 and
    // row 8 at 620.
    const auto rowTop = [scale](int row) { return row == 8 ? 128 * scale + 9 * kBand : (16 * scale + kBand) * row + kBand; };
    const int bottom = rowTop(8) + 32 * scale + kBand + (kSheetHeight - 160) * scale;
    Picture pic(kLeft + sheet.width * scale + 8, bottom + 8, background);
    // The first two arguments are in sheet pixels, the last in preview pixels.
    const auto blit = [&](int sheetTop, int rows, int y0) {
        for (int y = 0; y < rows * scale; ++y)
            for (int x = 0; x < sheet.width * scale; ++x) {
                const uint8_t index = sheet.at(x / scale, sheetTop + y / scale);
                // Index 0 shows as a checker, so it reads as transparent, unlike grey 0.
                const bool dark = ((x / 4) + (y / 4)) & 1;
                pic.set(kLeft + x, y0 + y, index ? colourOf(index) : dark ? Rgba{14, 14, 22, 255} : Rgba{24, 24, 34, 255});
            }
    };
    for (int row = 0; row <= 8; ++row) {
        const int size = row == 8 ? 32 : 16, top = row == 8 ? 128 : 16 * row, y0 = rowTop(row);
        blit(top, size, y0);
        const int frames = kSheetWidth / size;
        // Running to f == frames draws the closing line on the right. The lines go over the
        // picture, so they must follow the blit.
        for (int f = 0; f <= frames; ++f)
            for (int y = -kBand; y < size * scale; ++y) pic.set(kLeft + f * size * scale, y0 + y, grid);
        label(pic, 6, y0 + 4, std::to_string(row), 3, text);
        for (int f = 0; f < frames; ++f) label(pic, kLeft + f * size * scale + 4, y0 - kBand + 2, std::to_string(f), 1, text);
    }
    // The unused bottom of the sheet, so stray pixels there would show.
    blit(160, kSheetHeight - 160, rowTop(8) + 32 * scale + kBand);
    return writePng(path, pic.width, pic.height, pic.rgba);
}

bool writeIcon(const std::string& path, const Image& sheet) {
    constexpr int kSize = 256, kRadius = 44, kScale = 11;
    Picture pic(kSize, kSize, Rgba{0, 0, 0, 0});
    // Rounded square, a faint blue glow toward the upper left.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // In a corner this picks the centre of its arc; between corners it is x itself, so
            // only the distance to the nearer straight edge counts.
            const int cx = x < kRadius ? kRadius : x >= kSize - kRadius ? kSize - 1 - kRadius : x;
            const int cy = y < kRadius ? kRadius : y >= kSize - kRadius ? kSize - 1 - kRadius : y;
            const double d = std::hypot(x - cx, y - cy);
            if (d > kRadius) continue;
            const double t = (x + y) / double(2 * kSize);
            // Alpha fades over the last pixel of the radius: at distance 43.5 it is 127, at 44 it
            // is 0.
            const auto alpha = uint8_t(d > kRadius - 1 ? 255 * (kRadius - d) : 255);
            pic.set(x, y, Rgba{uint8_t(28 - 18 * t), uint8_t(30 - 18 * t), uint8_t(58 - 36 * t), alpha});
        }
    // A swollen Vrillox, and the blue ship coming for it, pixel for pixel enlarged.
    const auto enlarge = [&](int sheetX, int sheetY, int x0, int y0, int scale) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (const uint8_t index = sheet.at(sheetX + x, sheetY + y))
                    for (int j = 0; j < scale; ++j)
                        for (int i = 0; i < scale; ++i) pic.set(x0 + x * scale + i, y0 + y * scale + j, colourOf(index));
    };
    // Frame 8 of row 1, enlarged to 176 pixels square.
    enlarge(16 * 8, 16, 62, 20, kScale);
    // Frame 0 of row 4, 96 pixels square. It is drawn second so that it lies on top where the two
    // overlap.
    enlarge(0, 64, 14, 150, 6);
    return writePng(path, kSize, kSize, pic.rgba);
}

}  // namespace art
