// The C runtime's low-level file I/O as the game's file manager uses it, over the host's file system.
// Names follow the game's own system: either slash, any letter case, CP950 bytes; the host knows only
// "/" and exact UTF-8 names, so every name is resolved here before it reaches the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace crt {

// The C runtime's open flags.
constexpr int kReadOnly = 0x0000;
constexpr int kWriteOnly = 0x0001;
constexpr int kReadWrite = 0x0002;
constexpr int kAppend = 0x0008;
constexpr int kCreate = 0x0100;
constexpr int kTruncate = 0x0200;
constexpr int kExclusive = 0x0400;
constexpr int kText = 0x4000;
constexpr int kBinary = 0x8000;

// The host's open flags for C runtime flags (text and binary mode are the same here).
int TranslateOpenFlags(int crtFlags);

enum class NameScope {
    // Inside the working folder: absolute names, drive prefixes and ".." parts are refused.
    kWorkingFolder,
    // A path the program itself chose (an archive, the packer's files): absolute names are allowed.
    kAnyPath,
};

// The host path for a name: "\" is read as "/" (except as the second byte of a double-byte
// character) and each part of an existing file is found whatever its letter case; a part that does
// not exist keeps the name as written. Empty when the name is refused.
std::string ResolveName(const char* name, NameScope scope);

// Opens a resolved path with C runtime flags; a created file gets the usual permissions. Returns a
// descriptor, or -1. It never waits for a FIFO or a device: what is not a regular file is opened
// non-blocking (or not at all), and callers refuse it by FileLength. With `length`, that is given
// too, as FileLength would answer it at once (the open has already asked).
int Open(const std::string& path, int crtFlags, int64_t* length = nullptr);
int Close(int fd);
// Removes a resolved path; 0 on success.
int Remove(const std::string& path);

// Replaces a resolved path whole: the bytes go to a new file beside it, which is flushed and renamed
// over the old one, so a failed or short write keeps the old file. True when the new file is in place.
bool ReplaceWhole(const std::string& path, const void* data, size_t size);

// The temporary files ReplaceWhole names: PATH.newPID-SERIAL. Removes, from the folder of `path`,
// every such regular file that an earlier process left behind when it ended in the middle of a
// replace: its NAME passes `ours` and no process PID is running any more (a game still running in the
// same folder keeps its own). No other file is touched. Returns the names removed.
std::vector<std::string> RemoveLeftoverTemporaries(const std::string& path,
                                                   const std::function<bool(std::string_view name)>& ours);

// Reads up to n bytes at offset, going on after short reads; returns the bytes read (fewer only at
// the end of the file or on an error).
size_t ReadAt(int fd, void* buffer, size_t n, int64_t offset);
// Writes n bytes at offset, going on after short writes; returns the bytes written.
size_t WriteAt(int fd, const void* buffer, size_t n, int64_t offset);
// The length of an open regular file, or -1 for anything else.
int64_t FileLength(int fd);

}  // namespace crt
