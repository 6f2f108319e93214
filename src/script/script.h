// The event-script interpreter's shared state.
#pragma once

#include <atomic>
#include <cstdint>

#include "shell/play_state.h"

// The interpreter's wait state; kScriptStateEnd ends the game's frame loop.
extern std::atomic<int32_t> g_ScriptState;
constexpr int32_t kScriptStateEnd = 10;

// ---- file buffers -----------------------------------------------------------------------------------

// Bytes the last successful LoadFileToBuffer read; a failed open leaves it as it was.
extern int g_LastReadSize;

// Reads at most `max` bytes of the file (archive member or plain file) into `buffer`. A file that does
// not open is reported ("載入 %s 時失敗" and ReportError(1)) and the buffer keeps what it held.
void LoadFileToBuffer(const char* name, void* buffer, int max);
