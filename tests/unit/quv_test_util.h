// Helpers for the file manager's tests: a scratch working folder and a builder of archive files byte
// by byte.
#pragma once

#include <dirent.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "filemgr/filemgr.h"
#include "platform/win32/codepage.h"
#include "support/fake_host.h"

namespace quvtest {

// A fresh folder that is the working folder while the object lives.
class ScratchFolder {
  public:
    ScratchFolder() {
        char tmpl[] = "/tmp/velunor-test-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    ~ScratchFolder() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& path() const { return dir_; }

  private:
    std::filesystem::path dir_, old_;
};

using Bytes = std::vector<uint8_t>;

inline void WriteFile(const std::filesystem::path& p, const Bytes& b) {
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// In blocks: a byte at a time through the stream's iterator was most of some tests' time in the
// barely optimised, address-checked test builds.
inline Bytes ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    Bytes b;
    char block[1 << 16];
    while (f.read(block, sizeof block) || f.gcount() > 0) b.insert(b.end(), block, block + f.gcount());
    return b;
}

inline Bytes TextBytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

inline void PutLE32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// An archive written by hand: the header, the count, the members' bytes and the directory, each of
// which a test may spoil before the file is written.
struct RawEntry {
    std::string name;
    uint32_t method = 1;
    uint32_t size = 0;
    uint32_t packedSize = 0;
    uint32_t offset = 0;
    bool terminate = true;  // write a NUL after the name
};

struct RawArchive {
    Bytes header = Bytes(256, 0);
    uint32_t count = 0;
    bool countGiven = false;
    Bytes data;
    std::vector<RawEntry> entries;

    RawArchive() {
        std::memcpy(header.data(), ArchiveSignature, sizeof ArchiveSignature);
        header[255] = 0xA3;
    }
    // Appends a member's stored bytes and an entry that points at them.
    RawEntry& Add(const std::string& name, const Bytes& stored, uint32_t method = 1,
                  uint32_t size = UINT32_MAX) {
        RawEntry e;
        e.name = name;
        e.method = method;
        e.size = size == UINT32_MAX ? static_cast<uint32_t>(stored.size()) : size;
        e.packedSize = static_cast<uint32_t>(stored.size());
        e.offset = static_cast<uint32_t>(260 + data.size());
        data.insert(data.end(), stored.begin(), stored.end());
        entries.push_back(e);
        return entries.back();
    }
    Bytes Build() const {
        Bytes out = header;
        Bytes cnt(4);
        PutLE32(cnt, 0, countGiven ? count : static_cast<uint32_t>(entries.size()));
        out.insert(out.end(), cnt.begin(), cnt.end());
        out.insert(out.end(), data.begin(), data.end());
        for (const RawEntry& e : entries) {
            Bytes rec(276, 0xA3);
            size_t n = std::min<size_t>(e.name.size(), 260);
            std::memcpy(rec.data(), e.name.data(), n);
            if (e.terminate && n < 260)
                rec[n] = 0;
            PutLE32(rec, 260, e.method);
            PutLE32(rec, 264, e.size);
            PutLE32(rec, 268, e.packedSize);
            PutLE32(rec, 272, e.offset);
            out.insert(out.end(), rec.begin(), rec.end());
        }
        return out;
    }
};

// Closes every open archive, so each test starts with none.
inline void CloseAllArchives() {
    while (g_ArchiveList) CloseArchive(g_ArchiveList->archive->path);
}

// How many descriptors the process has open (to catch leaks); -1 when it cannot tell.
inline int OpenDescriptors() {
    DIR* d = opendir("/proc/self/fd");
    if (!d)
        return -1;
    int n = 0;
    while (readdir(d)) ++n;
    closedir(d);
    return n;
}

}  // namespace quvtest
