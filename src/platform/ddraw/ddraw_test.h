// Test hooks of the software DirectDraw: the platform conditions a test cannot otherwise bring about.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ddraw/ddraw.h"

namespace ddraw::test {

// Every live surface becomes lost, as on a mode switch away from the game; Restore brings each back
// with its pixels cleared to 0.
void LoseAllSurfaces();
// A call of the named method ("BltFast", "Flip", "CreateSurface", "Lock", ...; any object) returns
// `result` and does nothing else: the next one, or the one after `afterCalls` calls that go through.
void FailNextCall(const char* method, HRESULT result, int afterCalls = 0);
void ClearFailures();
// Flips done since the start of the process (every successful Flip, whoever asked).
uint64_t FlipCount();
// Pixels that whole copies of a surface (a flip, a page copied onto the back buffer) have compared or
// copied since the start of the process: what they could not skip as known to be the same.
uint64_t PixelsLookedAtByWholeCopies();
// Surfaces made and not yet released.
size_t LiveSurfaceCount();

}  // namespace ddraw::test
