// Surfaces held in memory: rectangle copies, fills, locks, loss and restore.
#include <cstring>
#include <new>
#include <utility>

#include "platform/common/surface.h"

namespace plat {

namespace {

// Every surface alive, so that a lost display can reach them all.
constexpr int kMaxSurfaces = 64;
// A null entry is a free slot: createSurface fills the first one and releaseSurface empties it.
Surface* liveSurfaces[kMaxSurfaces] = {};
PaletteEntry palette[256] = {};

// Right and bottom are exclusive, so they may equal the surface's size, and an empty rectangle
// passes.
bool inside(const Rect& r, const Surface* s) {
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= s->width &&
           r.bottom <= s->height;
}

}  // namespace

Surface* createSurface(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    int slot = 0;
    while (slot < kMaxSurfaces && liveSurfaces[slot]) ++slot;
    // With all 64 slots taken, creation fails rather than make a surface that markAllSurfacesLost
    // could not reach.
    if (slot == kMaxSurfaces) return nullptr;
    auto* surface = new (std::nothrow) Surface;
    if (!surface) return nullptr;
    // The trailing parentheses zero the memory, so a new surface is filled with index 0.
    surface->pixels.reset(new (std::nothrow) uint8_t[size_t(width) * size_t(height)]());
    if (!surface->pixels) {
        delete surface;
        return nullptr;
    }
    surface->width = width;
    surface->height = height;
    liveSurfaces[slot] = surface;
    return surface;
}

void releaseSurface(Surface* surface) {
    if (!surface) return;
    for (auto& live : liveSurfaces)
        if (live == surface) live = nullptr;
    delete surface;
}

// Gives both surfaces or neither: on failure both pointers end up null and nothing stays
// registered.
bool createSurfacePair(int width, int height, Surface** primary, Surface** backBuffer) {
    *primary = createSurface(width, height);
    *backBuffer = *primary ? createSurface(width, height) : nullptr;
    if (*backBuffer) return true;
    releaseSurface(*primary);
    *primary = nullptr;
    return false;
}

int surfaceWidth(const Surface* surface) { return surface ? surface->width : 0; }
int surfaceHeight(const Surface* surface) { return surface ? surface->height : 0; }

// Copies without scaling or clipping: rectangles of different sizes, or reaching outside their
// surface, are refused whole.
Result blit(Surface* dst, const Rect& destRect, Surface* src, const Rect& srcRect, bool keyed) {
    if (!dst || !src) return Result::Failed;
    if (dst->lost || src->lost) return Result::SurfaceLost;
    const int32_t w = srcRect.right - srcRect.left;
    const int32_t h = srcRect.bottom - srcRect.top;
    if (!inside(destRect, dst) || !inside(srcRect, src) || destRect.right - destRect.left != w ||
        destRect.bottom - destRect.top != h)
        return Result::Refused;
    // Tested after the checks, so a discarded blit still reports loss and bad rectangles as a real
    // one would.
    if (dst->discardDraws) return Result::Ok;
    for (int32_t row = 0; row < h; ++row) {
        const uint8_t* from = src->pixels.get() + size_t(srcRect.top + row) * size_t(src->width) + srcRect.left;
        uint8_t* to = dst->pixels.get() + size_t(destRect.top + row) * size_t(dst->width) + destRect.left;
        if (!keyed) {
            // memmove, because source and target may be the same surface and the row may overlap
            // itself.
            std::memmove(to, from, size_t(w));
            continue;
        }
        // Index 0 is the transparent key: where the source holds it, the target keeps its pixel.
        for (int32_t x = 0; x < w; ++x)
            if (from[x] != 0) to[x] = from[x];
    }
    return Result::Ok;
}

Result fill(Surface* dst, uint8_t colour) {
    if (!dst) return Result::Failed;
    if (dst->lost) return Result::SurfaceLost;
    if (!dst->discardDraws) std::memset(dst->pixels.get(), colour, size_t(dst->width) * size_t(dst->height));
    return Result::Ok;
}

Result lock(Surface* surface, uint8_t** pixels, int32_t* pitch) {
    if (!surface) return Result::Failed;
    if (surface->lost) return Result::SurfaceLost;
    *pixels = surface->pixels.get();
    *pitch = surface->width;
    return Result::Ok;
}

// lock hands out the surface's own memory, so there is nothing to copy back.
void unlock(Surface*) {}

void discardDraws(Surface* surface, bool discard) {
    if (surface) surface->discardDraws = discard;
}

Result restore(Surface* surface) {
    if (!surface) return Result::Failed;
    if (surface->lost) {
        // The old picture does not come back: a lost surface is cleared to index 0 and must be
        // redrawn, while one that was not lost keeps its pixels.
        std::memset(surface->pixels.get(), 0, size_t(surface->width) * size_t(surface->height));
        surface->lost = false;
    }
    return Result::Ok;
}

void setPalette(const PaletteEntry entries[256]) { std::memcpy(palette, entries, sizeof palette); }
void getPalette(PaletteEntry entries[256]) { std::memcpy(entries, palette, sizeof palette); }
const PaletteEntry* displayPalette() { return palette; }

void markAllSurfacesLost() {
    for (auto* surface : liveSurfaces)
        if (surface) surface->lost = true;
}

// Only the buffers change hands; sizes and flags stay with their records, so both surfaces must be
// equally large. A pointer got from lock before the swap now belongs to the other surface.
void swapSurfacePixels(Surface* a, Surface* b) { std::swap(a->pixels, b->pixels); }

}  // namespace plat
