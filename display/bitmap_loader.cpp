/*
 * Decodes uncompressed bitmaps of 1, 4 or 8 bits into one index per byte, top row first, and
 * stretches them onto 8-bit surfaces through the display palette. readBitmap allocates the indices
 * and freeBitmap releases them; CopyBitmapToSurface only borrows them. LoadBitmapPalette reads a
 * colour table alone, from a resource or else a file. The colour functions at the end turn a
 * colour into a palette index.
 */
#include "display/bitmap_loader.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace vx {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr int32_t kMaxBitmapSide = 16384;

// Built byte by byte, so neither the alignment of p nor the machine's byte order matters. The
// casts keep the shift by 24 out of the sign bit of an int.
uint32_t read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Data without this header is taken to start at the information header, as BITMAP resources do.
bool hasFileHeader(const uint8_t* data, size_t size) {
    return size >= kFileHeaderSize + kInfoHeaderSize && data[0] == 'B' && data[1] == 'M';
}

// The colour-table length an information header announces: its colours-used
// field, or 1 << bits when that is 0; 0 for headers that carry no table.
uint32_t colourTableCount(uint32_t headerSize, uint16_t bits, uint32_t coloursUsed) {
    if (headerSize < kInfoHeaderSize || bits > 8) return 0;
    return coloursUsed ? coloursUsed : 1u << bits;
}

// The debugger output of the original loader goes to stderr here.
void debugText(const char* text) { std::fputs(text, stderr); }

// Three bits of red, three of green, two of blue: index 73 is 010 010 01, which gives 72, 72, 85,
// and index 255 is white.
void defaultPalette(plat::PaletteEntry out[256]) {
    for (int i = 0; i < 256; ++i)
        out[i] = {uint8_t(((i >> 5) & 7) * 255 / 7), uint8_t(((i >> 2) & 7) * 255 / 7), uint8_t((i & 3) * 255 / 3), 0};
}

}  // namespace

bool readBitmap(const uint8_t* data, size_t size, Bitmap& out) {
    // Whatever out held is dropped without being freed, so a bitmap in use must go through
    // freeBitmap first.
    out = Bitmap{};
    if (!data) return false;
    size_t info = 0;
    size_t pixelOffset = 0;
    if (hasFileHeader(data, size)) {
        info = kFileHeaderSize;
        pixelOffset = read32(data + 10);
    }
    if (size < info + kInfoHeaderSize) return false;
    const uint8_t* h = data + info;
    const uint32_t headerSize = read32(h);
    const auto width = int32_t(read32(h + 4));
    const auto rawHeight = int32_t(read32(h + 8));
    const uint16_t bits = read16(h + 14);
    const uint32_t compression = read32(h + 16);
    if (headerSize < kInfoHeaderSize || (bits != 1 && bits != 4 && bits != 8) || compression != 0) return false;
    // These bounds come before the negation below, which would overflow for the lowest 32-bit
    // height, and they keep the size products small.
    if (width <= 0 || width > kMaxBitmapSide || rawHeight == 0 || rawHeight < -kMaxBitmapSide ||
        rawHeight > kMaxBitmapSide)
        return false;
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    const uint32_t count = colourTableCount(headerSize, bits, read32(h + 32));
    const size_t tableOffset = info + headerSize;
    if (count > 256 || tableOffset + size_t(count) * 4 > size) return false;
    // Without a file header, or with an offset of 0 in it, the pixels follow the colour table
    // directly.
    if (pixelOffset == 0) pixelOffset = tableOffset + size_t(count) * 4;
    // Stored rows are padded to four bytes: 10 pixels of 4 bits are 40 bits, which take 8 bytes.
    const size_t stride = (size_t(width) * bits + 31) / 32 * 4;
    // The offset is compared first, so that the subtraction cannot wrap.
    if (pixelOffset > size || size - pixelOffset < stride * size_t(height)) return false;

    // Nothing can fail after this allocation, so a false return never leaves memory for the caller
    // to free.
    out.indices = new (std::nothrow) uint8_t[size_t(width) * size_t(height)];
    if (!out.indices) return false;
    out.width = width;
    out.height = height;
    out.colourCount = int32_t(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* c = data + tableOffset + 4 * i;
        // The file stores blue, green, red and a reserved byte.
        out.colours[i] = {c[2], c[1], c[0], 0};
    }
    const unsigned mask = (1u << bits) - 1;
    for (int32_t y = 0; y < height; ++y) {
        // A positive height means the bottom row is stored first: of three rows, y = 0 reads
        // stored row 2.
        const uint8_t* row = data + pixelOffset + stride * size_t(topDown ? y : height - 1 - y);
        uint8_t* to = out.indices + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            const size_t bit = size_t(x) * bits;
            // The leftmost pixel sits in the high bits. At 4 bits, x = 0 shifts by 4 and x = 1 by
            // 0.
            to[x] = uint8_t(row[bit / 8] >> (8 - bits - bit % 8) & mask);
        }
    }
    return true;
}

void freeBitmap(Bitmap& bitmap) {
    delete[] bitmap.indices;
    // Clearing the pointer makes a second call harmless, as delete[] ignores null.
    bitmap = Bitmap{};
}

uint8_t nearestPaletteIndex(const plat::PaletteEntry palette[256], uint8_t red, uint8_t green, uint8_t blue) {
    int best = 0;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so entry 0 is always taken
    // first.
    int bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        const int dr = palette[i].red - red, dg = palette[i].green - green, db = palette[i].blue - blue;
        const int distance = dr * dr + dg * dg + db * db;
        // On a tie the lower index stays.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return uint8_t(best);
}

plat::Result CopyBitmapToSurface(plat::Surface* surface, const Bitmap* bitmap, int32_t x, int32_t y, int32_t width,
                                 int32_t height) {
    if (!surface || !bitmap || !bitmap->indices) return plat::Result::Failed;
    plat::restore(surface);
    // Zero stands for the bitmap's whole width, not for what is left of it to the right of x.
    if (width == 0) width = bitmap->width;
    if (height == 0) height = bitmap->height;
    const int32_t surfaceW = plat::surfaceWidth(surface);
    const int32_t surfaceH = plat::surfaceHeight(surface);

    // A colour that sits at its own index in the display palette keeps it, so a
    // bitmap whose colour table is the palette arrives index for index.
    plat::PaletteEntry palette[256];
    plat::getPalette(palette);
    // Pixels with an index past the colour table come out as 0.
    uint8_t map[256] = {};
    for (int i = 0; i < bitmap->colourCount; ++i) {
        const plat::PaletteEntry& c = bitmap->colours[i];
        const plat::PaletteEntry& own = palette[i];
        // Without this test, a colour the palette holds twice would move to the lower of its two
        // indices.
        map[i] = (own.red == c.red && own.green == c.green && own.blue == c.blue)
                     ? uint8_t(i)
                     : nearestPaletteIndex(palette, c.red, c.green, c.blue);
    }

    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    const plat::Result locked = plat::lock(surface, &pixels, &pitch);
    if (locked != plat::Result::Ok) return locked;
    // A negative size draws nothing, yet the surface is still unlocked and the result is Ok.
    if (width > 0 && height > 0) {
        for (int32_t dy = 0; dy < surfaceH; ++dy) {
            // Picks the nearest source row at or before the exact place: 100 rows on a surface of
            // 200 put row 25 at dy = 51. The product is taken in 64 bits so that it cannot
            // overflow.
            const int64_t sy = y + int64_t(dy) * height / surfaceH;
            uint8_t* to = pixels + size_t(dy) * size_t(pitch);
            for (int32_t dx = 0; dx < surfaceW; ++dx) {
                const int64_t sx = x + int64_t(dx) * width / surfaceW;
                // Places outside the bitmap are not skipped but written as index 0.
                const bool in = sx >= 0 && sy >= 0 && sx < bitmap->width && sy < bitmap->height;
                to[dx] = in ? map[bitmap->indices[sy * bitmap->width + sx]] : 0;
            }
        }
    }
    plat::unlock(surface);
    return plat::Result::Ok;
}

bool LoadBitmapPalette(const char* name, plat::PaletteEntry out[256]) {
    // Filled first because every path below returns true: entries that are not overwritten keep
    // these colours.
    defaultPalette(out);
    if (!name) return true;
    plat::ResourceData resource{};
    // A resource that is found settles the matter; the file of that name is tried only when there
    // is none.
    if (plat::findResource(name, "BITMAP", &resource)) {
        if (!resource.data || resource.size == 0) {
            debugText("lock resource failed\n");
            return true;
        }
        const size_t info = hasFileHeader(resource.data, resource.size) ? kFileHeaderSize : 0;
        if (resource.size < info + kInfoHeaderSize) return true;
        const uint8_t* h = resource.data + info;
        const uint32_t headerSize = read32(h);
        uint32_t count = colourTableCount(headerSize, read16(h + 14), read32(h + 32));
        // Only entries the palette has and the resource actually holds.
        const size_t table = info + headerSize;
        if (count > 256) count = 256;
        // Tested before the subtraction in the next branch, which would wrap for a table that
        // starts past the end.
        if (table > resource.size) count = 0;
        else if (count > (resource.size - table) / 4) count = uint32_t((resource.size - table) / 4);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* c = resource.data + table + 4 * i;
            out[i] = {c[2], c[1], c[0], 0};
        }
        return true;
    }
    FILE* file = std::fopen(name, "rb");
    if (!file) return true;
    uint8_t headers[kFileHeaderSize + kInfoHeaderSize] = {};
    const bool headersRead = std::fread(headers, 1, sizeof headers, file) == sizeof headers;
    uint8_t raw[1024];
    // Read as single bytes, so a short file still yields its whole entries; the division drops a
    // partial one.
    const size_t entriesRead = headersRead ? std::fread(raw, 1, sizeof raw, file) / 4 : 0;
    std::fclose(file);
    // The table is read straight over the palette in the file's blue, green,
    // red, reserved order; only the counted entries are turned round.
    for (size_t i = 0; i < entriesRead; ++i) out[i] = {raw[4 * i], raw[4 * i + 1], raw[4 * i + 2], raw[4 * i + 3]};
    const uint8_t* h = headers + kFileHeaderSize;
    // Only a 40-byte header counts, because the entries were read from directly behind one.
    uint32_t count = read32(h) == kInfoHeaderSize ? colourTableCount(read32(h), read16(h + 14), read32(h + 32)) : 0;
    if (count > entriesRead) count = uint32_t(entriesRead);
    for (uint32_t i = 0; i < count; ++i) std::swap(out[i].red, out[i].blue);
    return true;
}

uint32_t MatchSurfaceColour(plat::Surface* surface, uint32_t colour) {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    plat::Result locked;
    // Tries again for as long as the surface is busy drawing; any other failure ends the call.
    do {
        locked = plat::lock(surface, &pixels, &pitch);
    } while (locked == plat::Result::StillDrawing);
    if (locked != plat::Result::Ok) return CLR_INVALID;
    // Without a colour to match, the answer is the top left pixel's index as it stands.
    uint32_t result = pixels[0];
    if (colour != CLR_INVALID) {
        plat::PaletteEntry palette[256];
        plat::getPalette(palette);
        // Red is in the low byte: 0x0000FF is pure red and 0xFF0000 pure blue.
        result = nearestPaletteIndex(palette, uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16));
    }
    plat::unlock(surface);
    return result;
}

plat::Result SetSurfaceColourKey(plat::Surface* surface, uint32_t colour) {
    // Ok means that the colour resolves to index 0; a colour that lands on another index gives
    // Failed.
    return MatchSurfaceColour(surface, colour) == 0 ? plat::Result::Ok : plat::Result::Failed;
}

}  // namespace vx
