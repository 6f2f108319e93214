// The message file's entry search and the read offset that the typewriter, the choice menus and the
// caption operations share.
#pragma once

#include <atomic>
#include <cstdint>

// The entry to show or being shown; 0 = none. Callers write it, the typewriter clears it.
extern std::atomic<int32_t> g_TextNumber;
// Read offset in g_MessageBuffer.
extern uint32_t g_MessageOffset;
// Start of the message window's current line (PackedPos) and the characters typed on it.
extern int32_t g_LineStart;
extern uint8_t g_TextColumn;

// Only a "$" in the first 16,383 bytes of the file starts an entry the search can find.
constexpr uint32_t kMessageSearchBytes = 16383;
constexpr int32_t kMessageFirstLine = 0x654D;

// Finds the entry numbered g_TextNumber; found: g_MessageOffset is its first text byte, the line start
// the window's first line and the column 0. Not found (or number 0, or no buffer): nothing changes.
bool FindMessage();
