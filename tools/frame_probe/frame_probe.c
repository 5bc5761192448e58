// Times the real game's frames from outside. Preloaded into vrillox
// (LD_PRELOAD), it wraps SDL's present and notes, for every frame, the
// CLOCK_MONOTONIC time at which the present began and how long it took, one
// line "start duration" in nanoseconds, in the file named by
// VRILLOX_FRAME_PROBE_FILE: the game and its pacing are left as they are.
// Each present that SDL offers is wrapped, so the probe does not depend on
// which one the backend uses.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Window SDL_Window;
typedef struct SDL_Rect SDL_Rect;

static int probeFile = -1;

__attribute__((constructor)) static void openProbeFile(void) {
    const char* path = getenv("VRILLOX_FRAME_PROBE_FILE");
    if (path == NULL) return;
    probeFile = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (probeFile < 0) perror(path);
}

static long long nowNs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// One write per frame, unbuffered: the script reads the file while the game
// runs, and the game may end by a signal without flushing anything.
static void notePresent(long long start) {
    if (probeFile < 0) return;
    char line[48];
    int length = snprintf(line, sizeof line, "%lld %lld\n", start, nowNs() - start);
    if (write(probeFile, line, (size_t)length) != length) {
        close(probeFile);
        probeFile = -1;
    }
}

// dlsym answers an object pointer; copying it into a function pointer this way
// is what POSIX allows.
static void* nextSymbol(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == NULL) {
        fprintf(stderr, "frame probe: %s not found\n", name);
        abort();
    }
    return symbol;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*next)(SDL_Renderer*);
    if (next == NULL) *(void**)&next = nextSymbol("SDL_RenderPresent");
    long long start = nowNs();
    next(renderer);
    notePresent(start);
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static int (*next)(SDL_Window*);
    if (next == NULL) *(void**)&next = nextSymbol("SDL_UpdateWindowSurface");
    long long start = nowNs();
    int result = next(window);
    notePresent(start);
    return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    static int (*next)(SDL_Window*, const SDL_Rect*, int);
    if (next == NULL) *(void**)&next = nextSymbol("SDL_UpdateWindowSurfaceRects");
    long long start = nowNs();
    int result = next(window, rects, count);
    notePresent(start);
    return result;
}

void SDL_GL_SwapWindow(SDL_Window* window) {
    static void (*next)(SDL_Window*);
    if (next == NULL) *(void**)&next = nextSymbol("SDL_GL_SwapWindow");
    long long start = nowNs();
    next(window);
    notePresent(start);
}
