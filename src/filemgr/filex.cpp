#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display/debug.h"
#include "filemgr/filemgr.h"
#include "filemgr/lzss.h"
#include "memory/memory.h"
#include "platform/win32/codepage.h"

namespace {

bool HandleGiven(const FilexHandle* handle, int line) {
    if (handle)
        return true;
    DebugCheck("handle", codepage::Utf8ToCp950("handle 指標為 NULL").c_str(), __FILE__, line);
    return false;
}

const ArchiveEntry* FindMember(const char* name, const Archive** in) {
    std::string key = UpperName(name, kArchiveMaxPath);
    for (const ArchiveNode* node = g_ArchiveList; node; node = node->next) {
        const Archive* a = node->archive;
        for (uint32_t i = 0; i < a->count; ++i) {
            // Most members differ from the name in one of its first two bytes, which settles it
            // without a call; only the rest are compared whole (a lookup is a pass over every member).
            const char* member = a->directory[i].name;
            if (member[0] != key[0] || (key[0] != '\0' && member[1] != key[1]))
                continue;
            if (std::strncmp(member, key.c_str(), kArchiveMaxPath) == 0) {
                *in = a;
                return &a->directory[i];
            }
        }
    }
    return nullptr;
}

void Clear(FilexHandle* h) {
    h->plain = nullptr;
    h->plainSize = 0;
    h->fd = -1;
    h->flags = 0;
    h->ownsFd = false;
    h->size = 0;
    h->packedSize = 0;
    h->base = 0;
    h->position = 0;
}

// Opens a plain file of the working folder; only regular files count.
// `length`: the file's length as it was opened.
int OpenPlain(const char* name, int crtFlags, int64_t* length) {
    std::string path = crt::ResolveName(name, crt::NameScope::kWorkingFolder);
    if (path.empty()) {
        DebugPrint("refused file name %s", name);
        return -1;
    }
    int fd = crt::Open(path, crtFlags, length);
    if (fd >= 0 && *length < 0) {
        // A FIFO, a device or a folder by that name: as if there were no file.
        DebugPrint("%s is not a regular file; taken as missing", name);
        crt::Close(fd);
        return -1;
    }
    return fd;
}

// A packed member is decoded whole at its first read and read from there until it is closed; only
// the bytes the stream really produced are delivered.
bool DecodePacked(FilexHandle* h) {
    if (!h->plain) {
        if (h->packedSize <= 0)
            return false;
        // Both blocks are written whole at once (the packed one by the read, the plain one by the
        // decoder), so neither is filled first; a short read frees them unread.
        uint8_t* packed = nullptr;
        uint8_t* plain = nullptr;
        const size_t plainSize = static_cast<size_t>(h->size);
        if (!QuvAllocToOverwrite(&packed, static_cast<size_t>(h->packedSize)) ||
            !QuvAllocToOverwrite(&plain, plainSize)) {
            if (packed)
                QuvFree(packed);
            return false;
        }
        size_t got = crt::ReadAt(h->fd, packed, static_cast<size_t>(h->packedSize), h->base);
        int64_t produced =
            got == static_cast<size_t>(h->packedSize) ? LzssDecode(packed, plain, got, plainSize) : -1;
        QuvFree(packed);
        if (produced < 0) {
            QuvFree(plain);
            return false;
        }
        // A stream that announces fewer bytes than the directory leaves the rest as a new block reads.
        std::memset(plain + produced, kQuvNewFill, plainSize - static_cast<size_t>(produced));
        h->plain = plain;
        h->plainSize = produced;
    }
    return true;
}

int ReadPacked(FilexHandle* h, uint8_t* buffer, int64_t count) {
    if (!DecodePacked(h))
        return 0;
    int64_t n = std::min(count, h->plainSize - h->position);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, h->plain + h->position, static_cast<size_t>(n));
    return static_cast<int>(n);
}

// A packed member's size is believed only as far as its packed bytes could ever expand, and as far
// as one block can hold: one edited number must not make us fill a gigabyte.
bool PackedSizeBelievable(const char* name, const ArchiveEntry& e) {
    if (!(e.method & 4) || (e.size <= LzssLargestOutput(e.packedSize) && e.size <= QuvMaxBlock()))
        return true;
    DebugPrint("member %s refused: %u bytes cannot come from %u packed bytes", name, e.size, e.packedSize);
    return false;
}

}  // namespace

FileResult FilexOpen(const char* name, FilexHandle* handle, int flags) {
    if (!HandleGiven(handle, __LINE__))
        return kFileCannotOpen;
    if (!name)
        return kFileCannotOpen;
    Clear(handle);
    const Archive* archive = nullptr;
    if (const ArchiveEntry* e = FindMember(name, &archive)) {
        if (!PackedSizeBelievable(name, *e))
            return kFileCannotOpen;
        handle->fd = archive->fd;
        handle->flags = static_cast<int>(e->method);
        handle->ownsFd = false;
        handle->size = e->size;
        handle->packedSize = e->packedSize;
        handle->base = e->offset;
        return kFileOk;
    }
    int64_t length = -1;
    int fd = OpenPlain(name, flags | kOpenBinary, &length);
    if (fd < 0)
        return kFileCannotOpen;
    handle->fd = fd;
    handle->flags = kFlagsPlain;
    handle->ownsFd = true;
    handle->size = length;
    return kFileOk;
}

FileResult FilexCreate(const char* name, FilexHandle* handle, int flags) {
    if (!HandleGiven(handle, __LINE__))
        return kFileCannotCreate;
    if (!name)
        return kFileCannotCreate;
    Clear(handle);
    int64_t length = -1;
    int fd = OpenPlain(name, (flags & ~3) | kOpenReadWrite | kOpenBinary, &length);
    if (fd < 0)
        return kFileCannotCreate;
    handle->fd = fd;
    handle->flags = kFlagsPlain;
    handle->ownsFd = true;
    return kFileOk;
}

FileResult FilexReplace(const char* name, const void* data, int size) {
    if (!name || size < 0 || (size > 0 && !data))
        return kFileCannotCreate;
    std::string path = crt::ResolveName(name, crt::NameScope::kWorkingFolder);
    if (path.empty()) {
        DebugPrint("refused file name %s", name);
        return kFileCannotCreate;
    }
    return crt::ReplaceWhole(path, data, static_cast<size_t>(size)) ? kFileOk : kFileCannotCreate;
}

void FilexRemoveLeftovers(const char* name, const std::function<bool(std::string_view)>& ours) {
    std::string path = name ? crt::ResolveName(name, crt::NameScope::kWorkingFolder) : std::string();
    if (path.empty())
        return;
    for (const std::string& gone : crt::RemoveLeftoverTemporaries(path, ours))
        DebugPrint("removed %s, left over from a save that never ended", gone.c_str());
}

int FilexClose(FilexHandle* handle) {
    if (!HandleGiven(handle, __LINE__))
        return 0;
    // A member reads through its archive's descriptor, which stays open with the archive.
    if (handle->ownsFd && handle->fd >= 0)
        crt::Close(handle->fd);
    if (handle->plain)
        QuvFree(handle->plain);
    Clear(handle);
    return 0;
}

int FilexRead(FilexHandle* handle, void* buffer, int count) {
    if (!HandleGiven(handle, __LINE__))
        return 0;
    if (handle->flags == 0 || count <= 0 || !buffer)
        return 0;
    int64_t n = std::min<int64_t>(count, handle->size - handle->position);
    if (n <= 0)
        return 0;
    int delivered = 0;
    if (handle->flags & 4) {
        delivered = ReadPacked(handle, static_cast<uint8_t*>(buffer), n);
    } else {
        delivered = static_cast<int>(
            crt::ReadAt(handle->fd, buffer, static_cast<size_t>(n), handle->base + handle->position));
    }
    handle->position += delivered;
    return delivered;
}

const uint8_t* FilexReadInPlace(FilexHandle* handle, int count) {
    if (!HandleGiven(handle, __LINE__))
        return nullptr;
    if (!(handle->flags & 4) || count <= 0 || count > handle->size - handle->position ||
        !DecodePacked(handle) || count > handle->plainSize - handle->position)
        return nullptr;
    const uint8_t* at = handle->plain + handle->position;
    handle->position += count;
    return at;
}

int FilexWrite(FilexHandle* handle, const void* buffer, int count) {
    if (!HandleGiven(handle, __LINE__))
        return 0;
    if (handle->flags == 0 || (handle->flags & 4) || count <= 0 || !buffer)
        return 0;
    int64_t n = count;
    // A member never grows: its bytes are overwritten in place inside the archive file.
    if (handle->flags != kFlagsPlain)
        n = std::min(n, handle->size - handle->position);
    if (n <= 0)
        return 0;
    auto written = static_cast<int64_t>(
        crt::WriteAt(handle->fd, buffer, static_cast<size_t>(n), handle->base + handle->position));
    handle->position += written;
    handle->size = std::max(handle->size, handle->position);
    return static_cast<int>(written);
}

int64_t FilexSeek(FilexHandle* handle, int64_t offset, int whence) {
    if (!HandleGiven(handle, __LINE__))
        return 0;
    int64_t from = 0;
    switch (whence) {
        case 0:
            from = 0;
            break;
        case 1:
            from = handle->position;
            break;
        case 2:
            from = handle->size;
            break;
        default:
            return handle->position;
    }
    int64_t pos = 0;
    if (__builtin_add_overflow(from, offset, &pos))
        pos = offset < 0 ? 0 : handle->size;
    handle->position = std::clamp<int64_t>(pos, 0, handle->size);
    return handle->position;
}
