/* The SDL calls of SDL.h in this folder, for SDL_ttf and the page text. */
#include <stdarg.h>

#include "SDL.h"

/* Backs a small SDL surface and file-stream interface with the C library. A surface is built
   around a pixel block handed in and owns its format and, when 8-bit indexed, a 256-colour
   palette; SDL_PREALLOC decides whether the pixels are freed with it. A stream is a thin wrapper
   that owns one FILE. Failures leave their text in this one buffer, which success does not clear,
   so the return value has to be looked at before SDL_GetError. */
static char lastError[256];

int SDL_SetError(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    /* A longer message is cut to 255 characters and still ends in a NUL. */
    vsnprintf(lastError, sizeof lastError, fmt, args);
    va_end(args);
    /* The constant -1 lets a failing int function set its text and return in one statement. */
    return -1;
}

const char *SDL_GetError(void) { return lastError; }

void SDL_Log(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vfprintf(stderr, fmt, args);
    va_end(args);
    fputc('\n', stderr);
}

size_t SDL_utf8strlen(const char *str) {
    size_t count = 0;
    /* In UTF-8 an e with an acute accent is C3 A9: C3 & C0 is C0 and counts, A9 & C0 is 80 and
       does not, so the pair is one character. */
    for (; *str; ++str)
        if (((unsigned char)*str & 0xC0) != 0x80) ++count;
    return count;
}

static SDL_PixelFormat *newFormat(Uint32 format) {
    /* Zeroed memory leaves palette NULL for the 32-bit format, which is how copying and freeing
       tell the two apart. */
    SDL_PixelFormat *f = (SDL_PixelFormat *)calloc(1, sizeof *f);
    if (!f) return NULL;
    f->format = format;
    if (format == SDL_PIXELFORMAT_INDEX8) {
        f->BitsPerPixel = 8;
        f->BytesPerPixel = 1;
        f->palette = (SDL_Palette *)calloc(1, sizeof *f->palette);
        SDL_Color *colours = (SDL_Color *)malloc(256 * sizeof *colours);
        if (!f->palette || !colours) {
            /* One of the two may have succeeded alone; free accepts NULL for the other. */
            free(colours);
            free(f->palette);
            free(f);
            return NULL;
        }
        /* A new palette is all white, as SDL makes it. */
        memset(colours, 0xFF, 256 * sizeof *colours);
        f->palette->ncolors = 256;
        f->palette->colors = colours;
    } else {
        f->BitsPerPixel = 32;
        f->BytesPerPixel = 4;
        f->Amask = 0xFF000000u;
        f->Rmask = 0x00FF0000u;
        f->Gmask = 0x0000FF00u;
        f->Bmask = 0x000000FFu;
    }
    return f;
}

SDL_Surface *SDL_CreateRGBSurfaceWithFormatFrom(void *pixels, int width, int height, int depth, int pitch,
                                                Uint32 format) {
    (void)depth;
    if (format != SDL_PIXELFORMAT_INDEX8 && format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_SetError("Unsupported pixel format");
        return NULL;
    }
    /* A row has to fit its pitch: 10 ARGB pixels need at least 40 bytes, and padding beyond that
       is accepted. A width or height of 0 passes. */
    if (width < 0 || height < 0 || pitch < width * (int)SDL_BYTESPERPIXEL(format)) {
        SDL_SetError("Invalid surface size");
        return NULL;
    }
    SDL_Surface *s = (SDL_Surface *)calloc(1, sizeof *s);
    if (!s) {
        SDL_OutOfMemory();
        return NULL;
    }
    s->format = newFormat(format);
    if (!s->format) {
        free(s);
        SDL_OutOfMemory();
        return NULL;
    }
    s->flags = SDL_PREALLOC;
    s->w = width;
    s->h = height;
    s->pitch = pitch;
    s->pixels = pixels;
    return s;
}

SDL_Surface *SDL_ConvertSurfaceFormat(SDL_Surface *src, Uint32 format, Uint32 flags) {
    (void)flags;
    if (!src || src->format->format != format) {
        SDL_SetError("Only a copy in the same format is offered");
        return NULL;
    }
    const size_t bytes = (size_t)src->pitch * (size_t)src->h;
    /* malloc(0) may return NULL, which would read as out of memory, so an empty surface gets one
       byte. */
    void *pixels = malloc(bytes ? bytes : 1);
    if (!pixels) {
        SDL_OutOfMemory();
        return NULL;
    }
    if (bytes) memcpy(pixels, src->pixels, bytes);
    SDL_Surface *copy = SDL_CreateRGBSurfaceWithFormatFrom(pixels, src->w, src->h, 0, src->pitch, format);
    /* A failed creation does not take over the pixels, so they are still this function's to free. */
    if (!copy) {
        free(pixels);
        return NULL;
    }
    /* The block was allocated here and nobody else holds it: with the flag left on,
       SDL_FreeSurface would leak it. SDL_SIMD_ALIGNED is not carried over either, as this block is
       a plain malloc one. */
    copy->flags &= ~(Uint32)SDL_PREALLOC;
    if (src->format->palette)
        memcpy(copy->format->palette->colors, src->format->palette->colors, 256 * sizeof(SDL_Color));
    copy->colorKey = src->colorKey;
    copy->keyed = src->keyed;
    copy->blendMode = src->blendMode;
    return copy;
}

void SDL_FreeSurface(SDL_Surface *surface) {
    if (!surface) return;
    if (!(surface->flags & SDL_PREALLOC)) {
        /* An aligned block keeps the start of its allocation just before it. */
        if (surface->flags & SDL_SIMD_ALIGNED) {
            if (surface->pixels) free(((void **)surface->pixels)[-1]);
        } else {
            free(surface->pixels);
        }
    }
    /* Innermost first: the colours are reached through the palette, and the palette through the
       format. */
    if (surface->format->palette) free(surface->format->palette->colors);
    free(surface->format->palette);
    free(surface->format);
    free(surface);
}

int SDL_SetColorKey(SDL_Surface *surface, int flag, Uint32 key) {
    if (!surface) return SDL_SetError("No surface");
    surface->keyed = flag ? SDL_TRUE : SDL_FALSE;
    surface->colorKey = key;
    return 0;
}

int SDL_SetSurfaceBlendMode(SDL_Surface *surface, SDL_BlendMode blendMode) {
    if (!surface) return SDL_SetError("No surface");
    surface->blendMode = blendMode;
    return 0;
}

SDL_RWops *SDL_RWFromFile(const char *file, const char *mode) {
    FILE *f = file && mode ? fopen(file, mode) : NULL;
    if (!f) {
        SDL_SetError("Couldn't open %s", file ? file : "(null)");
        return NULL;
    }
    SDL_RWops *rw = (SDL_RWops *)malloc(sizeof *rw);
    if (!rw) {
        /* Without a wrapper nobody could close the file later. */
        fclose(f);
        SDL_OutOfMemory();
        return NULL;
    }
    rw->file = f;
    return rw;
}

size_t SDL_RWread(SDL_RWops *context, void *ptr, size_t size, size_t maxnum) {
    /* Counts whole items, not bytes: with 10 bytes left and a size of 4 the answer is 2. */
    return context && size ? fread(ptr, size, maxnum, context->file) : 0;
}

Sint64 SDL_RWseek(SDL_RWops *context, Sint64 offset, int whence) {
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    /* The range of whence is tested before it indexes the table. */
    if (!context || whence < 0 || whence > 2 || fseeko(context->file, (off_t)offset, kWhence[whence]) != 0)
        return SDL_SetError("Couldn't seek");
    return (Sint64)ftello(context->file);
}

Sint64 SDL_RWtell(SDL_RWops *context) { return SDL_RWseek(context, 0, RW_SEEK_CUR); }

Sint64 SDL_RWsize(SDL_RWops *context) {
    const Sint64 here = SDL_RWtell(context);
    if (here < 0) return -1;
    const Sint64 size = SDL_RWseek(context, 0, RW_SEEK_END);
    /* Goes back to where the caller was: asked at byte 100 of 5000, this returns 5000 and the next
       read goes on from 100. */
    SDL_RWseek(context, here, RW_SEEK_SET);
    return size;
}

int SDL_RWclose(SDL_RWops *context) {
    if (!context) return SDL_SetError("No stream");
    const int result = fclose(context->file);
    /* fclose ends the FILE even when it reports an error, so the wrapper goes in either case. */
    free(context);
    return result == 0 ? 0 : SDL_SetError("Couldn't close");
}
