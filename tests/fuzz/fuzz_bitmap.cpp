// One input goes every way a bitmap reaches the display: as the "SPRITES"
// resource into the palette, then into a bitmap stretched onto a surface, and
// as a bitmap file into the palette. The palettes are checked against the
// rules of the colour table, the stretched picture against the decoded indices.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "display/bitmap_loader.h"
#include "platform/headless.h"

namespace {

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;

// The bitmap file lives in memory; the loader opens it by its /proc name.
int fileDescriptor = -1;
std::string filePath;
plat::Surface* surface = nullptr;

void check(bool holds) {
    if (!holds) std::abort();
}

uint32_t read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool same(const plat::PaletteEntry& a, uint8_t red, uint8_t green, uint8_t blue, uint8_t flags) {
    return a.red == red && a.green == green && a.blue == blue && a.flags == flags;
}

bool isDefault(const plat::PaletteEntry& e, int i) {
    return same(e, uint8_t(((i >> 5) & 7) * 255 / 7), uint8_t(((i >> 2) & 7) * 255 / 7), uint8_t((i & 3) * 255 / 3), 0);
}

// The colour count an information header announces, 0 for none.
uint64_t announced(uint32_t headerSize, uint32_t bits, uint32_t used) {
    if (headerSize < kInfoHeader || bits > 8) return 0;
    return used ? used : 1u << bits;
}

void checkResourcePalette(const uint8_t* data, size_t size, const plat::PaletteEntry palette[256]) {
    const size_t info = size >= kFileHeader + kInfoHeader && data[0] == 'B' && data[1] == 'M' ? kFileHeader : 0;
    uint64_t taken = 0;
    size_t table = 0;
    if (size >= info + kInfoHeader) {
        const uint8_t* h = data + info;
        table = info + read32(h);
        const uint64_t held = table <= size ? (size - table) / 4 : 0;
        taken = announced(read32(h), uint32_t(h[14] | h[15] << 8), read32(h + 32));
        if (taken > 256) taken = 256;
        if (taken > held) taken = held;
    }
    for (int i = 0; i < 256; ++i) {
        if (uint64_t(i) < taken) {
            const uint8_t* c = data + table + 4 * size_t(i);
            check(same(palette[i], c[2], c[1], c[0], 0));
        } else {
            check(isDefault(palette[i], i));
        }
    }
}

void checkFilePalette(const uint8_t* data, size_t size, const plat::PaletteEntry palette[256]) {
    const size_t headers = kFileHeader + kInfoHeader;
    const size_t entries = size >= headers ? (size - headers < 1024 ? size - headers : 1024) / 4 : 0;
    uint64_t swapped = 0;
    if (size >= headers) {
        const uint8_t* h = data + kFileHeader;
        if (read32(h) == kInfoHeader) swapped = announced(read32(h), uint32_t(h[14] | h[15] << 8), read32(h + 32));
        if (swapped > entries) swapped = entries;
    }
    for (int i = 0; i < 256; ++i) {
        if (size_t(i) >= entries) {
            check(isDefault(palette[i], i));
            continue;
        }
        const uint8_t* c = data + headers + 4 * size_t(i);
        if (uint64_t(i) < swapped) check(same(palette[i], c[2], c[1], c[0], c[3]));
        else check(same(palette[i], c[0], c[1], c[2], c[3]));
    }
}

void checkStretched(const vx::Bitmap& bitmap) {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    check(plat::lock(surface, &pixels, &pitch) == plat::Result::Ok);
    const int width = plat::surfaceWidth(surface), height = plat::surfaceHeight(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t from = size_t(int64_t(y) * bitmap.height / height) * size_t(bitmap.width) +
                                size_t(int64_t(x) * bitmap.width / width);
            const uint8_t index = bitmap.indices[from];
            check(pixels[size_t(y) * size_t(pitch) + size_t(x)] == (index < bitmap.colourCount ? index : 0));
        }
    plat::unlock(surface);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fileDescriptor = memfd_create("SHEET.BMP", 0);
    check(fileDescriptor >= 0);
    filePath = "/proc/self/fd/" + std::to_string(fileDescriptor);
    // An eighth of the sprite sheet's size keeps each run short.
    surface = plat::createSurface(40, 25);
    check(surface != nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::PaletteEntry palette[256];
    plat::headless::overrideResource("SPRITES", "BITMAP", data, size);
    check(vx::LoadBitmapPalette("SPRITES", palette));
    checkResourcePalette(data, size, palette);
    plat::setPalette(palette);

    vx::Bitmap bitmap;
    if (vx::readBitmap(data, size, bitmap)) {
        check(bitmap.indices && bitmap.width > 0 && bitmap.height > 0 && bitmap.colourCount <= 256);
        unsigned sum = 0;
        for (size_t i = 0; i < size_t(bitmap.width) * size_t(bitmap.height); ++i) sum += bitmap.indices[i];
        volatile unsigned sink = sum;
        (void)sink;
        // The display palette is the bitmap's own table, so each of its indices
        // arrives unchanged and any index past the table as 0.
        check(vx::CopyBitmapToSurface(surface, &bitmap, 0, 0, 0, 0) == plat::Result::Ok);
        checkStretched(bitmap);
        check(vx::CopyBitmapToSurface(surface, &bitmap, 0, 0, 320, 200) == plat::Result::Ok);
        vx::freeBitmap(bitmap);
    } else {
        check(bitmap.indices == nullptr);
    }
    plat::headless::clearResourceOverrides();

    check(ftruncate(fileDescriptor, 0) == 0 && pwrite(fileDescriptor, data, size, 0) == ssize_t(size));
    check(vx::LoadBitmapPalette(filePath.c_str(), palette));
    checkFilePalette(data, size, palette);
    return 0;
}
