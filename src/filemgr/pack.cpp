/*
 * Builds an archive from a list of member files: a header carrying the member count, each member's
 * bytes either LZSS-packed or stored (whichever is shorter), and a directory of fixed-size entries
 * written after the last member. Packer holds the output descriptor and every buffer of one run,
 * so each failure goes through Fail, which frees them, closes the output and deletes it.
 */
#include <cstring>
#include <vector>

#include "display/debug.h"
#include "filemgr/file_io.h"
#include "filemgr/filemgr.h"
#include "filemgr/lzss.h"
#include "memory/memory.h"
#include "platform/win32/codepage.h"

namespace {

// fd stays -1 until the output opens, and each pointer stays null while it owns nothing; Fail
// relies on both tests.
struct Packer {
    const char* path;
    std::string hostPath;
    int fd = -1;
    ArchiveEntry* directory = nullptr;
    uint8_t* data = nullptr;
    uint8_t* packed = nullptr;

    void ReleaseBuffers() {
        if (data)
            QuvFree(data);
        if (packed)
            QuvFree(packed);
        // Cleared so that a later member's allocation or a Fail does not free them again.
        data = packed = nullptr;
    }
    // A failed pack leaves no half-written archive behind for a later run to pick up.
    FileResult Fail(FileResult r) {
        ReleaseBuffers();
        if (directory)
            QuvFree(directory);
        directory = nullptr;
        if (fd >= 0) {
            crt::Close(fd);
            crt::Remove(hostPath);
        }
        fd = -1;
        return r;
    }
    FileResult CannotWrite() {
        DebugPrint(codepage::Utf8ToCp950("無法建立 %s").c_str(), path);
        return Fail(kFileCannotCreate);
    }
    FileResult CannotRead(const char* name) {
        DebugPrint(codepage::Utf8ToCp950("無法開啟 %s").c_str(), name);
        return Fail(kFileCannotOpen);
    }
    FileResult OutOfMemory() {
        DebugPrint(codepage::Utf8ToCp950("記憶體不足").c_str());
        return Fail(kFileOutOfMemory);
    }
};

}  // namespace

FileResult PackArchiveFiles(const char* path, const char* const* names, PackTotals* totals) {
    if (!path)
        return kFileCannotCreate;
    // Names end at the first null pointer or empty string; a null list packs zero members.
    size_t n = 0;
    while (names && names[n] && names[n][0]) ++n;
    // Every name must fit its directory entry with its NUL; checked before anything is emptied.
    for (size_t i = 0; i < n; ++i) {
        if (std::strlen(names[i]) >= kArchiveNameBytes) {
            DebugPrint("member name too long: %s", names[i]);
            return kFileCannotOpen;
        }
    }
    // Keeps the directory's size, n times kArchiveEntryBytes, within 32 bits.
    if (n > UINT32_MAX / kArchiveEntryBytes)
        return kFileOutOfMemory;

    Packer pk;
    pk.path = path;
    pk.hostPath = crt::ResolveName(path, crt::NameScope::kAnyPath);
    if (!pk.hostPath.empty())
        pk.fd = crt::Open(pk.hostPath, kOpenReadWrite | kOpenCreate | kOpenTruncate);
    // Nothing is allocated yet, so this returns directly instead of going through Fail.
    if (pk.fd < 0) {
        DebugPrint(codepage::Utf8ToCp950("無法建立 %s").c_str(), path);
        return kFileCannotCreate;
    }
    if (n > 0 && !QuvAlloc(&pk.directory, n * kArchiveEntryBytes))
        return pk.OutOfMemory();

    // The signature is padded with zeros up to the last header byte, which holds kQuvNewFill. The
    // member count follows as little-endian 32 bits, and member data begins at kArchiveDataStart.
    uint8_t head[kArchiveDataStart];
    std::memset(head, 0, kArchiveHeaderBytes - 1);
    std::memcpy(head, ArchiveSignature, sizeof ArchiveSignature);
    head[kArchiveHeaderBytes - 1] = kQuvNewFill;
    StoreLE32(head + kArchiveHeaderBytes, static_cast<uint32_t>(n));
    if (crt::WriteAt(pk.fd, head, sizeof head, 0) != sizeof head)
        return pk.CannotWrite();

    uint64_t offset = kArchiveDataStart;
    PackTotals sum;
    for (size_t i = 0; i < n; ++i) {
        ArchiveEntry& e = pk.directory[i];
        std::string upper = UpperName(names[i], kArchiveMaxPath);
        std::memcpy(e.name, upper.c_str(), upper.size() + 1);

        // Members are only read, so read-only sources pack as well.
        std::string source = crt::ResolveName(names[i], crt::NameScope::kAnyPath);
        int64_t length = -1;
        int in = source.empty() ? -1 : crt::Open(source, kOpenReadOnly, &length);
        // A member that cannot be opened, or is longer than UINT32_MAX bytes, aborts the whole
        // archive, and the partial output is removed.
        if (length < 0 || length > UINT32_MAX) {
            if (in >= 0)
                crt::Close(in);
            return pk.CannotRead(e.name);
        }
        auto size = static_cast<size_t>(length);
        if (size > 0) {
            if (!QuvAlloc(&pk.data, size) || !QuvAlloc(&pk.packed, size)) {
                crt::Close(in);
                return pk.OutOfMemory();
            }
            size_t got = crt::ReadAt(in, pk.data, size, 0);
            crt::Close(in);
            if (got != size)
                return pk.CannotRead(e.name);
        } else {
            crt::Close(in);
        }
        // An empty member is never encoded; it ends up stored with packedSize 0.
        size_t packedLength = size > 0 ? LzssEncode(pk.data, pk.packed, size) : 0;
        const uint8_t* bytes = pk.data;
        // Packing is kept only when it saves bytes. A 1000-byte member encoded to 600 bytes is
        // written packed with packedSize 600; one encoded to 1000 bytes or more is written raw,
        // stored, with packedSize 1000.
        if (packedLength < size) {
            bytes = pk.packed;
            e.method = kMethodPacked;
        } else {
            packedLength = size;
            e.method = kMethodStored;
        }
        // Offsets are 32-bit in the directory; an archive that outgrows them cannot be written.
        if (offset + packedLength > UINT32_MAX)
            return pk.CannotWrite();
        // A zero-length member writes nothing, but its entry still records the current offset.
        if (packedLength > 0 &&
            crt::WriteAt(pk.fd, bytes, packedLength, static_cast<int64_t>(offset)) != packedLength)
            return pk.CannotWrite();
        e.size = static_cast<uint32_t>(size);
        e.packedSize = static_cast<uint32_t>(packedLength);
        e.offset = static_cast<uint32_t>(offset);
        offset += packedLength;
        sum.input += size;
        sum.output += packedLength;
        // Frees this member's buffers, so only one member's data is held at a time.
        pk.ReleaseBuffers();
    }

    if (n > 0) {
        for (size_t i = 0; i < n; ++i) {
            ArchiveEntry& e = pk.directory[i];
            // Rewrites the four 32-bit fields after the name in place as little-endian bytes. The
            // fields are copied out first, so no store disturbs a later read.
            auto* raw = reinterpret_cast<uint8_t*>(&e) + kArchiveNameBytes;
            uint32_t fields[4] = {e.method, e.size, e.packedSize, e.offset};
            for (int k = 0; k < 4; ++k) StoreLE32(raw + 4 * k, fields[k]);
        }
        size_t dirBytes = n * kArchiveEntryBytes;
        // The directory goes right after the last member's data, at the final offset.
        if (crt::WriteAt(pk.fd, pk.directory, dirBytes, static_cast<int64_t>(offset)) != dirBytes)
            return pk.CannotWrite();
        QuvFree(pk.directory);
        pk.directory = nullptr;
    }
    // fd is cleared before closing so that no later path closes it again; a failed close also
    // deletes the output.
    int fd = pk.fd;
    pk.fd = -1;
    if (crt::Close(fd) != 0) {
        crt::Remove(pk.hostPath);
        DebugPrint(codepage::Utf8ToCp950("無法建立 %s").c_str(), path);
        return kFileCannotCreate;
    }
    // On any failure *totals is left untouched.
    if (totals)
        *totals = sum;
    return kFileOk;
}

std::string PackReportText(const PackTotals& totals) {
    // Both totals go into one line of at most kDebugLineBytes - 1 characters, starting with a
    // carriage return.
    const DebugArg args[] = {DebugArg(totals.input), DebugArg(totals.output)};
    return FormatWvsprintf("\r  Input byte: %ld, Output tuple: %ld", args, 2, kDebugLineBytes - 1);
}
