/* What SDL_ttf needs of SDL where there is no SDL: memory surfaces in the two
 * formats it renders (8-bit indexed, 32-bit ARGB), file streams, errors. Only
 * the web build puts this folder on the include path; the desktop's SDL_ttf
 * stays on the real library. */
#ifndef VRILLOX_TTF_SHIM_SDL_H
#define VRILLOX_TTF_SHIM_SDL_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "begin_code.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t Uint8;
typedef int8_t Sint8;
typedef uint16_t Uint16;
typedef int16_t Sint16;
typedef uint32_t Uint32;
typedef int32_t Sint32;
typedef uint64_t Uint64;
typedef int64_t Sint64;

typedef enum { SDL_FALSE = 0, SDL_TRUE = 1 } SDL_bool;

/* The version whose API this follows, so that SDL_ttf picks the same paths. */
#define SDL_MAJOR_VERSION 2
#define SDL_MINOR_VERSION 26
#define SDL_PATCHLEVEL 5
#define SDL_VERSIONNUM(X, Y, Z) ((X) * 1000 + (Y) * 100 + (Z))
#define SDL_VERSION_ATLEAST(X, Y, Z) \
    (SDL_VERSIONNUM(SDL_MAJOR_VERSION, SDL_MINOR_VERSION, SDL_PATCHLEVEL) >= SDL_VERSIONNUM(X, Y, Z))
typedef struct SDL_version {
    Uint8 major;
    Uint8 minor;
    Uint8 patch;
} SDL_version;

#define SDL_INLINE inline
#define SDL_FORCE_INLINE static inline
#define SDL_COMPILE_TIME_ASSERT(name, x) typedef int SDL_compile_time_assert_##name[(x) * 2 - 1]
#define SDL_MAX_SINT32 ((Sint32)0x7FFFFFFF)
#define SDL_min(x, y) (((x) < (y)) ? (x) : (y))
#define SDL_max(x, y) (((x) > (y)) ? (x) : (y))

#define SDL_malloc malloc
#define SDL_realloc realloc
#define SDL_free free
#define SDL_memset memset
#define SDL_memcpy memcpy
#define SDL_strlen strlen
#define SDL_stack_alloc(type, count) (type *)malloc(sizeof(type) * (count))
#define SDL_stack_free(data) free(data)

SDL_FORCE_INLINE void SDL_memset4(void *dst, Uint32 val, size_t dwords) {
    Uint32 *p = (Uint32 *)dst;
    while (dwords--) *p++ = val;
}

SDL_FORCE_INLINE int SDL_size_mul_overflow(size_t a, size_t b, size_t *ret) {
    if (a != 0 && b > SIZE_MAX / a) return -1;
    *ret = a * b;
    return 0;
}

SDL_FORCE_INLINE int SDL_size_add_overflow(size_t a, size_t b, size_t *ret) {
    if (b > SIZE_MAX - a) return -1;
    *ret = a + b;
    return 0;
}

SDL_FORCE_INLINE Uint16 SDL_Swap16(Uint16 x) { return (Uint16)((x << 8) | (x >> 8)); }

/* Characters of a UTF-8 string: every byte that does not continue one. */
size_t SDL_utf8strlen(const char *str);

int SDL_SetError(const char *fmt, ...);
const char *SDL_GetError(void);
#define SDL_OutOfMemory() SDL_SetError("Out of memory")
void SDL_Log(const char *fmt, ...);

/* The renderer's SIMD paths are x86 and ARM only. */
SDL_FORCE_INLINE SDL_bool SDL_HasSSE2(void) { return SDL_FALSE; }
SDL_FORCE_INLINE SDL_bool SDL_HasNEON(void) { return SDL_FALSE; }

/* ---------------------------------------------------------------- surfaces */
/* SDL's own values: bytes per pixel in the low byte. */
typedef enum {
    SDL_PIXELFORMAT_UNKNOWN = 0,
    SDL_PIXELFORMAT_INDEX8 = 0x13000801,
    SDL_PIXELFORMAT_ARGB8888 = 0x16362004
} SDL_PixelFormatEnum;
#define SDL_BYTESPERPIXEL(X) ((X) & 0xFF)

#define SDL_ALPHA_OPAQUE 255
#define SDL_PREALLOC 0x00000001
#define SDL_SIMD_ALIGNED 0x00000008

typedef enum { SDL_BLENDMODE_NONE = 0, SDL_BLENDMODE_BLEND = 1 } SDL_BlendMode;

typedef struct SDL_Color {
    Uint8 r;
    Uint8 g;
    Uint8 b;
    Uint8 a;
} SDL_Color;

typedef struct SDL_Palette {
    int ncolors;
    SDL_Color *colors;
} SDL_Palette;

typedef struct SDL_PixelFormat {
    Uint32 format;
    SDL_Palette *palette;
    Uint8 BitsPerPixel;
    Uint8 BytesPerPixel;
    Uint32 Rmask;
    Uint32 Gmask;
    Uint32 Bmask;
    Uint32 Amask;
} SDL_PixelFormat;

typedef struct SDL_Surface {
    Uint32 flags;
    SDL_PixelFormat *format;
    int w, h;
    int pitch;
    void *pixels;
    Uint32 colorKey;
    SDL_bool keyed;
    SDL_BlendMode blendMode;
} SDL_Surface;

/* A surface over pixels the caller keeps (SDL_PREALLOC); without that flag
 * SDL_FreeSurface frees them too, the way SDL_ttf hands them over. */
SDL_Surface *SDL_CreateRGBSurfaceWithFormatFrom(void *pixels, int width, int height, int depth, int pitch,
                                                Uint32 format);
/* Only a copy into the format it already has: the renderer makes no other. */
SDL_Surface *SDL_ConvertSurfaceFormat(SDL_Surface *src, Uint32 format, Uint32 flags);
void SDL_FreeSurface(SDL_Surface *surface);
int SDL_SetColorKey(SDL_Surface *surface, int flag, Uint32 key);
int SDL_SetSurfaceBlendMode(SDL_Surface *surface, SDL_BlendMode blendMode);
SDL_FORCE_INLINE int SDL_LockSurface(SDL_Surface *surface) { return surface ? 0 : -1; }
SDL_FORCE_INLINE void SDL_UnlockSurface(SDL_Surface *surface) { (void)surface; }

/* ---------------------------------------------------------------- streams */
#define RW_SEEK_SET 0
#define RW_SEEK_CUR 1
#define RW_SEEK_END 2

typedef struct SDL_RWops {
    FILE *file;
} SDL_RWops;

SDL_RWops *SDL_RWFromFile(const char *file, const char *mode);
size_t SDL_RWread(SDL_RWops *context, void *ptr, size_t size, size_t maxnum);
Sint64 SDL_RWseek(SDL_RWops *context, Sint64 offset, int whence);
Sint64 SDL_RWtell(SDL_RWops *context);
Sint64 SDL_RWsize(SDL_RWops *context);
int SDL_RWclose(SDL_RWops *context);

#ifdef __cplusplus
}
#endif

#include "close_code.h"

#endif
