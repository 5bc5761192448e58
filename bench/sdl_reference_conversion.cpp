/*
 * Holds two SDL surfaces of one size and blits the indexed one onto the ARGB one. The caller tests
 * valid(), sets the palette, writes the indices row by row at pitch() bytes apart, then calls
 * convert(). All but valid() and the destructor dereference a surface untested, so they need
 * valid() to have returned true.
 */
#include <SDL.h>

#include "bench/sdl_reference_conversion.h"

namespace bench {

struct SdlReferenceConversion::Surfaces {
    SDL_Surface* indexed = nullptr;
    SDL_Surface* argb = nullptr;
};

SdlReferenceConversion::SdlReferenceConversion(int width, int height) : surfaces_(new Surfaces) {
    surfaces_->indexed = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
    surfaces_->argb = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
}

SdlReferenceConversion::~SdlReferenceConversion() {
    // SDL_FreeSurface accepts null, so a pair of which only one was made is released here too.
    SDL_FreeSurface(surfaces_->indexed);
    SDL_FreeSurface(surfaces_->argb);
    delete surfaces_;
}

bool SdlReferenceConversion::valid() const { return surfaces_->indexed && surfaces_->argb; }

uint8_t* SdlReferenceConversion::indices() { return static_cast<uint8_t*>(surfaces_->indexed->pixels); }

int32_t SdlReferenceConversion::pitch() const { return surfaces_->indexed->pitch; }

void SdlReferenceConversion::setPalette(const plat::PaletteEntry palette[256]) {
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {palette[i].red, palette[i].green, palette[i].blue, 255};
    SDL_SetPaletteColors(surfaces_->indexed->format->palette, colours, 0, 256);
}

const void* SdlReferenceConversion::convert() {
    SDL_BlitSurface(surfaces_->indexed, nullptr, surfaces_->argb, nullptr);
    return surfaces_->argb->pixels;
}

}  // namespace bench
