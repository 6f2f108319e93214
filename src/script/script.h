// The event-script interpreter's shared state.
#pragma once

#include <atomic>
#include <cstdint>

// The interpreter's wait state; 10 ends the game's frame loop.
extern std::atomic<int32_t> g_ScriptState;
