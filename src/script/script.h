// The event-script interpreter's shared state.
#pragma once

#include <atomic>
#include <cstdint>

// The interpreter's wait state; 10 ends the game's frame loop.
extern std::atomic<int32_t> g_ScriptState;

// ---- file buffers -----------------------------------------------------------------------------------

// Bytes the last successful LoadFileToBuffer read; a failed open leaves it as it was.
extern int g_LastReadSize;

// Reads at most `max` bytes of the file (archive member or plain file) into `buffer`. A file that does
// not open is reported ("載入 %s 時失敗" and ReportError(1)) and the buffer keeps what it held.
void LoadFileToBuffer(const char* name, void* buffer, int max);

// ---- the message typewriter's mode byte -------------------------------------------------------------

// Bit 0 auto-advance, bit 2 the prompt mark's blink phase, bit 7 text goes to both pages.
extern uint8_t g_MessageFlags;
constexpr uint8_t kMessageAutoAdvance = 0x01;
constexpr uint8_t kMessageBlinkPhase = 0x04;
constexpr uint8_t kMessageBothPages = 0x80;
