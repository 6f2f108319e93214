// Any file as the data archive: opened (or refused), every member opened, read in pieces, sought and
// read again, through both the record and the integer-handle layers; then closed.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "filemgr/filemgr.h"
#include "filemgr/filemgr_test.h"
#include "filemgr/lzss.h"
#include "fuzz_common.h"

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUp();
    // In the working folder, which the fuzz runner removes, and removed at exit in any case.
    g_path = "fuzz-archive-" + std::to_string(getpid()) + ".quv";
    std::atexit([] { ::unlink(g_path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int fd = ::open(g_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return 0;
    size_t done = 0;
    while (done < size) {
        ssize_t w = ::write(fd, data + done, size - done);
        if (w <= 0)
            break;
        done += static_cast<size_t>(w);
    }
    ::close(fd);

    Archive* a = nullptr;
    FileResult r = OpenArchive(g_path.c_str(), &a);
    if (r != kFileOk) {
        if (g_ArchiveList)
            std::abort();  // a refusal leaves the list as it was
        return 0;
    }
    // Chunk sizes come from the input's last byte, so pieces of every size get read.
    int chunk = 1 + (size ? data[size - 1] : 0) * 3;
    std::vector<uint8_t> buf(static_cast<size_t>(chunk) + 16);
    uint32_t shown = a->count < 64 ? a->count : 64;
    for (uint32_t i = 0; i < shown; ++i) {
        const ArchiveEntry& e = a->directory[i];
        // Lookups upper-case the name asked for, so an entry stored with small letters is out of reach.
        if (UpperName(e.name, kArchiveMaxPath) != e.name)
            continue;
        FilexHandle h;
        if (FilexOpen(e.name, &h, kOpenReadOnly) != kFileOk) {
            // Only a packed member may be refused, for a size its bytes cannot hold.
            if (!(e.method & 4) || (e.size <= LzssLargestOutput(e.packedSize) && e.size <= QuvMaxBlock()))
                std::abort();
            continue;
        }
        int64_t total = 0;
        for (int reads = 0; reads < 64; ++reads) {
            int got = FilexRead(&h, buf.data(), chunk);
            if (got < 0 || got > chunk)
                std::abort();
            if (got == 0)
                break;
            total += got;
        }
        if (total > h.size || h.position != total)
            std::abort();
        FilexSeek(&h, -chunk, 2);
        FilexRead(&h, buf.data(), chunk * 2);
        if (h.position > h.size || h.position < 0)
            std::abort();
        FilexClose(&h);

        int n = FhOpen(e.name, kOpenReadOnly);
        if (n < 0)
            std::abort();
        FhSeek(n, static_cast<int64_t>(e.size) / 2, 0);
        FhRead(n, buf.data(), chunk);
        FhClose(n);
    }
    if (CloseArchive(g_path.c_str()) != kFileOk)
        std::abort();
    if (g_ArchiveList)
        std::abort();
    ResetFilemgrState();
    return 0;
}
