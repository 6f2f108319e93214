// Loops over the pixels of one row, shared by the software DirectDraw's blits and the layers' masks.
// They run once per pixel of every blit. A fuzzing build's comparison tracing would stop them
// vectorising and feed it pixel values, which say nothing about the code's paths, so they are left out
// of the coverage (clang only). Under AddressSanitizer each row is checked whole before the loop, which
// then runs unchecked: a bad row is still reported, at its first bad byte, and the loop vectorises
// instead of checking every byte.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELUNOR_ROWS_CHECKED_WHOLE 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define VELUNOR_ROWS_CHECKED_WHOLE 1
#endif

#if defined(VELUNOR_ROWS_CHECKED_WHOLE)
#include <sanitizer/asan_interface.h>
#if defined(__clang__)
#define PIXEL_ROW_LOOP __attribute__((no_sanitize("address", "undefined", "coverage")))
#else
#define PIXEL_ROW_LOOP __attribute__((no_sanitize("address", "undefined")))
#endif
namespace pixelrows {
// An ordinary, checked read of the row's first bad byte makes the sanitizer's own report.
inline void CheckRow(const uint8_t* p, int64_t w) {
    if (w <= 0)
        return;
    if (void* bad = __asan_region_is_poisoned(const_cast<uint8_t*>(p), static_cast<size_t>(w)))
        (void)*static_cast<const volatile uint8_t*>(bad);
}
// The h rows of w pixels at `pitch` apart lie in one buffer, so the run from the first row's first
// byte to the last row's last is the whole of what they may touch: one check for them all.
inline void CheckRows(const uint8_t* p, int64_t pitch, int64_t w, int64_t h) {
    if (h > 0)
        CheckRow(p, (h - 1) * pitch + w);
}
}  // namespace pixelrows
#else
#if defined(__clang__)
#define PIXEL_ROW_LOOP __attribute__((no_sanitize("coverage")))
#else
#define PIXEL_ROW_LOOP
#endif
namespace pixelrows {
inline void CheckRow(const uint8_t*, int64_t) {}
inline void CheckRows(const uint8_t*, int64_t, int64_t, int64_t) {}
}  // namespace pixelrows
#endif

namespace pixelrows {
// Whether the run CheckRows looks at lies inside the `size` bytes at `begin`, a live buffer: then every
// byte of it is addressable, and the sanitizer's look at its shadow (for a tile on a page, some 1,200
// shadow bytes a blit) can be skipped. A run that starts before the buffer, ends past it or goes
// backwards is not known to be inside.
inline bool RowsInside(const uint8_t* p, int64_t pitch, int64_t w, int64_t h, const uint8_t* begin,
                       size_t size) {
    if (h <= 0 || w <= 0)
        return true;
    const auto at = reinterpret_cast<uintptr_t>(p), base = reinterpret_cast<uintptr_t>(begin);
    const auto run = static_cast<uint64_t>((h - 1) * pitch + w);
    return at >= base && at - base <= size && run <= size - (at - base);
}

// Sixteen pixels in the compiler's vector type (GCC at -O2 leaves a plain loop of selects scalar).
using Pixels16 = uint8_t __attribute__((vector_size(16)));
}  // namespace pixelrows
