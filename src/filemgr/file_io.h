// Whole reads and writes on descriptors, for the file manager's own files.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads up to n bytes at offset, going on after short reads; returns the bytes read (fewer only at
// the end of the file or on an error).
size_t ReadAt(int fd, void* buffer, size_t n, int64_t offset);
// Writes n bytes at offset, going on after short writes; returns the bytes written.
size_t WriteAt(int fd, const void* buffer, size_t n, int64_t offset);
// The length of an open regular file, or -1 for anything else.
int64_t RegularFileLength(int fd);

inline uint32_t LoadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void StoreLE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
