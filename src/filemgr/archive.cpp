/*
 * Opens an archive file, checks its header signature and its directory, and links a record of it
 * at the tail of the global archive list. Closing finds that record by its upper-cased path,
 * unlinks it and frees it. The record owns the descriptor, the directory block and itself, so
 * every refusal after the allocation goes through Refuse, which frees them and closes the
 * descriptor. The directory is count fixed-size entries at the end of the file, and member data
 * lies between the header area and the directory.
 */
#include <cstring>

#include "display/debug.h"
#include "filemgr/file_io.h"
#include "filemgr/filemgr.h"
#include "memory/memory.h"
#include "platform/win32/codepage.h"

const uint8_t ArchiveSignature[18] = {0x44, 0x61, 0x72, 0x76, 0x69, 0x6b, 0xc0, 0xc9, 0xae,
                                      0xd7, 0xba, 0xde, 0xb2, 0x7a, 0xa8, 0x74, 0xb2, 0xce};

// The limit counts output bytes, not characters. With limit 3 and "AB" followed by a two-byte
// character, the result is "AB" plus the lead byte alone, because the trail byte no longer fits.
std::string UpperName(const char* name, size_t limit) {
    std::string out;
    if (!name)
        return out;
    for (const char* s = name; *s && out.size() < limit; ++s) {
        auto c = static_cast<uint8_t>(*s);
        // The s[1] test keeps a lead byte that ends the string from pairing with the terminator;
        // such a byte is copied unchanged by the else branch.
        if (codepage::IsLeadByte(c) && s[1]) {
            out.push_back(*s);
            if (out.size() < limit)
                out.push_back(s[1]);
            ++s;
        } else {
            out.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : *s);
        }
    }
    return out;
}

namespace {

void PrintCannotOpen(const char* path) {
    DebugPrint(codepage::Utf8ToCp950("無法開啟 %s").c_str(), path);
}
void PrintOutOfMemory() {
    DebugPrint(codepage::Utf8ToCp950("記憶體不足").c_str());
}

// The first fault of a directory entry, or nullptr for a sound one. The data area lies between the
// member count and the directory.
const char* EntryFault(const ArchiveEntry& e, uint64_t dataEnd) {
    // The name must hold a NUL inside its fixed field so that it can be used as a C string.
    if (std::memchr(e.name, 0, sizeof e.name) == nullptr)
        return "name without end";
    if (e.method != kMethodStored && e.method != kMethodPacked)
        return "unknown method";
    if (e.offset < kArchiveDataStart)
        return "offset before the data";
    // Widened to 64 bits so that offset plus packedSize cannot wrap. For a 10000-byte file with 2
    // entries, dataEnd is 10000 - 552 = 9448, so a member at 9400 with 100 packed bytes ends at
    // 9500 and is refused.
    if (uint64_t{e.offset} + e.packedSize > dataEnd)
        return "member beyond the data";
    if (e.method == kMethodStored && e.size != e.packedSize)
        return "stored sizes differ";
    return nullptr;
}

// Frees whatever part of the record was allocated and closes fd. A null why refuses without a
// debug line.
FileResult Refuse(int fd, Archive* rec, const char* path, const char* why) {
    if (why)
        DebugPrint("archive %s refused: %s", path, why);
    if (rec) {
        if (rec->directory)
            QuvFree(rec->directory);
        QuvFree(rec);
    }
    crt::Close(fd);
    return kFileBadArchive;
}

}  // namespace

FileResult OpenArchive(const char* path, Archive** out) {
    if (!path)
        path = "";
    // An empty resolved name is treated like a failed open.
    std::string host = crt::ResolveName(path, crt::NameScope::kAnyPath);
    int64_t fileLength = -1;
    int fd = host.empty() ? -1 : crt::Open(host, kOpenReadWrite, &fileLength);
    // A negative length marks a descriptor that is not a regular file; it is closed before the
    // failure is reported.
    if (fd < 0 || fileLength < 0) {
        if (fd >= 0) {
            DebugPrint("archive %s is not a regular file", path);
            crt::Close(fd);
        }
        PrintCannotOpen(path);
        return kFileCannotOpen;
    }
    Archive* rec = nullptr;
    if (!QuvAlloc(&rec, sizeof(Archive))) {
        crt::Close(fd);
        PrintOutOfMemory();
        return kFileOutOfMemory;
    }
    rec->directory = nullptr;
    rec->fd = fd;

    // Not an archive at all: refused without a word.
    if (crt::ReadAt(fd, rec->header, kArchiveHeaderBytes, 0) != kArchiveHeaderBytes ||
        std::memcmp(rec->header, ArchiveSignature, sizeof ArchiveSignature) != 0 ||
        rec->header[sizeof ArchiveSignature] != 0)
        return Refuse(fd, rec, path, nullptr);

    uint8_t countBytes[4];
    if (crt::ReadAt(fd, countBytes, 4, kArchiveHeaderBytes) != 4)
        return Refuse(fd, rec, path, "no member count");
    rec->count = LoadLE32(countBytes);
    // The directory is count entries of 276 bytes and must leave room for the 260-byte header and
    // count. For example, count 3 needs 828 bytes, so a file shorter than 1088 bytes is refused.
    const uint64_t dirBytes = uint64_t{rec->count} * kArchiveEntryBytes;
    if (kArchiveDataStart + dirBytes > static_cast<uint64_t>(fileLength))
        return Refuse(fd, rec, path, "directory does not fit the file");
    const uint64_t dirStart = static_cast<uint64_t>(fileLength) - dirBytes;

    // An empty archive keeps directory null, and loops over count then do nothing.
    if (rec->count != 0) {
        if (!QuvAlloc(&rec->directory, static_cast<size_t>(dirBytes))) {
            QuvFree(rec);
            crt::Close(fd);
            PrintOutOfMemory();
            return kFileOutOfMemory;
        }
        if (crt::ReadAt(fd, rec->directory, static_cast<size_t>(dirBytes), static_cast<int64_t>(dirStart)) !=
            dirBytes)
            return Refuse(fd, rec, path, "directory unreadable");
        for (uint32_t i = 0; i < rec->count; ++i) {
            ArchiveEntry& e = rec->directory[i];
            // The directory was read raw, so the numeric fields after each 260-byte name still
            // hold file bytes; they are decoded from little-endian in place, over the same
            // storage.
            const auto* raw = reinterpret_cast<const uint8_t*>(&e) + kArchiveNameBytes;
            e.method = LoadLE32(raw);
            e.size = LoadLE32(raw + 4);
            e.packedSize = LoadLE32(raw + 8);
            e.offset = LoadLE32(raw + 12);
            if (const char* why = EntryFault(e, dirStart))
                return Refuse(fd, rec, path, why);
        }
    }

    // The path is cut to 259 bytes, which fits the 260-byte field with its NUL. CloseArchive
    // upper-cases its argument the same way before comparing.
    std::string upper = UpperName(path, kArchiveMaxPath);
    std::memcpy(rec->path, upper.c_str(), upper.size() + 1);

    ArchiveNode* node = nullptr;
    if (!QuvAlloc(&node, sizeof(ArchiveNode))) {
        if (rec->directory)
            QuvFree(rec->directory);
        QuvFree(rec);
        crt::Close(fd);
        PrintOutOfMemory();
        return kFileOutOfMemory;
    }
    node->archive = rec;
    node->next = nullptr;
    node->prev = nullptr;
    // Appending keeps opening order, so a member name found in two archives resolves to the
    // archive opened first.
    if (!g_ArchiveList) {
        g_ArchiveList = node;
    } else {
        ArchiveNode* last = g_ArchiveList;
        while (last->next) last = last->next;
        last->next = node;
        node->prev = last;
    }
    if (out)
        *out = rec;
    return kFileOk;
}

FileResult CloseArchive(const char* path) {
    if (!g_ArchiveList)
        return kFileNoArchiveOpen;
    std::string upper = UpperName(path ? path : "", kArchiveMaxPath);
    ArchiveNode* node = g_ArchiveList;
    while (node && upper != node->archive->path) node = node->next;
    if (!node)
        return kFileArchiveNotOpen;
    if (node->prev)
        node->prev->next = node->next;
    else
        g_ArchiveList = node->next;
    if (node->next)
        node->next->prev = node->prev;
    Archive* rec = node->archive;
    QuvFree(node);
    crt::Close(rec->fd);
    if (rec->directory)
        QuvFree(rec->directory);
    QuvFree(rec);
    return kFileOk;
}
