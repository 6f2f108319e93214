// The window's icon, drawn by the program itself: a rose heart on a transparent ground.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

// `size` x `size` pixels, rows top down, each 0xAARRGGBB; empty for a size outside 1..256.
std::vector<uint32_t> DrawWindowIcon(int size);

}  // namespace host
