"""The floor programs of measure.py: what the machine itself costs for each measured thing, written and
built here so that every figure has its floor from the same run."""

import os
import subprocess

# One 640 x 480 copy per iteration, as a frame that changed must at least be copied once. Prints the
# seconds one copy takes.
COPY_FLOOR = r"""
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
int main(int argc, char** argv) {
    long n = argc > 1 ? atol(argv[1]) : 20000;
    size_t size = 640 * 480;
    unsigned char* a = malloc(size);
    unsigned char* b = malloc(size);
    memset(a, 1, size);
    memset(b, 2, size);
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    for (long i = 0; i < n; ++i) {
        memcpy((i & 1) ? a : b, (i & 1) ? b : a, size);
        __asm__ __volatile__("" ::: "memory");
    }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    printf("%.9f\n", ((t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9) / n);
    return a[7] == 9;
}
"""

# SDL loaded as the game loads it (dlopen at run time), one window, one 640 x 480 picture presented
# through the software renderer into the window's own pixels, as the game draws on a virtual X server,
# again at 60 Hz until it is ended (SDL turns SIGTERM into a quit event). Left to itself, SDL's software
# renderer would first make an OpenGL window and context to decide how to reach the window's pixels,
# which the game tells it not to do: that probe cost the floor more than the game's whole start.
SDL_FLOOR = r"""
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
typedef void* (*CreateWindow)(const char*, int, int, int, int, uint32_t);
typedef void* (*CreateRenderer)(void*, int, uint32_t);
typedef void* (*CreateTexture)(void*, uint32_t, int, int, int);
typedef int (*UpdateTexture)(void*, const void*, const void*, int);
typedef int (*RenderCopy)(void*, void*, const void*, const void*);
typedef void (*RenderPresent)(void*);
typedef int (*Init)(uint32_t);
int main(void) {
    void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return 1;
    Init init = (Init)dlsym(lib, "SDL_InitSubSystem");
    CreateWindow cw = (CreateWindow)dlsym(lib, "SDL_CreateWindow");
    CreateRenderer cr = (CreateRenderer)dlsym(lib, "SDL_CreateRenderer");
    CreateTexture ct = (CreateTexture)dlsym(lib, "SDL_CreateTexture");
    UpdateTexture ut = (UpdateTexture)dlsym(lib, "SDL_UpdateTexture");
    RenderCopy rc = (RenderCopy)dlsym(lib, "SDL_RenderCopy");
    RenderPresent rp = (RenderPresent)dlsym(lib, "SDL_RenderPresent");
    int (*poll)(void*) = (int (*)(void*))dlsym(lib, "SDL_PollEvent");
    int (*hint)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(lib, "SDL_SetHint");
    hint("SDL_FRAMEBUFFER_ACCELERATION", "0");
    if (init(0x20u | 0x4000u) != 0) return 2;               /* video, events */
    void* w = cw("floor", 0x2FFF0000, 0x2FFF0000, 640, 480, 0);  /* centred */
    void* r = w ? cr(w, -1, 0x1u) : NULL;                   /* software */
    void* t = r ? ct(r, 0x16362004u, 1, 640, 480) : NULL;   /* ARGB8888, streaming */
    if (!t) return 3;
    static uint32_t px[640 * 480];
    for (int i = 0; i < 640 * 480; ++i) px[i] = 0xFF3070B0u;
    ut(t, NULL, px, 640 * 4);
    /* The picture presented, then again as the game presents its frames: a present before the
       window is mapped shows nothing. */
    for (;;) {
        uint32_t event[16];  /* an SDL_Event: its type first */
        while (poll(event))
            if (event[0] == 0x100u) return 0;                /* quit */
        rc(r, t, NULL, NULL);
        rp(r);
        usleep(16667);
    }
}
"""

# One thread sleeping to absolute 60 Hz deadlines: prints each wake-up's time in microseconds. A
# wake-up later than the next deadline moves on to the next one still ahead, as the game's flips do,
# rather than waking at once for each one missed.
PACING_FLOOR = r"""
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
static long long micros(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}
int main(int argc, char** argv) {
    double seconds = argc > 1 ? atof(argv[1]) : 10.0;
    long long origin = micros(), end = origin + (long long)(seconds * 1e6);
    for (long long n = 1;; ++n) {
        long long due = origin + n * 1000000 / 60, now = micros();
        if (due <= now) {
            n = (now - origin) * 60 / 1000000 + 1;
            due = origin + n * 1000000 / 60;
        }
        if (due > end)
            return 0;
        struct timespec at = {(time_t)(due / 1000000), (long)(due % 1000000) * 1000};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL) != 0) {
        }
        printf("%lld\n", micros());
    }
}
"""


def build(folder, name, source, lang="c", libs=()):
    """Compiles `source` into folder/name; answers the program's path."""
    ext = "c" if lang == "c" else "cpp"
    src = os.path.join(folder, f"{name}.{ext}")
    exe = os.path.join(folder, name)
    with open(src, "w") as f:
        f.write(source)
    compiler = "cc" if lang == "c" else "c++"
    subprocess.run([compiler, "-O2", "-o", exe, src, *libs], check=True)
    return exe


def build_all(folder, here):
    with open(os.path.join(here, "idle_floor.cpp")) as f:
        idle = f.read()
    return {
        "copy": build(folder, "copy_floor", COPY_FLOOR),
        "sdl": build(folder, "sdl_floor", SDL_FLOOR, libs=("-ldl",)),
        "pacing": build(folder, "pacing_floor", PACING_FLOOR),
        "idle": build(folder, "idle_floor", idle, lang="c++", libs=("-pthread",)),
    }
