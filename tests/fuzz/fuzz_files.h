// What the targets that feed the game its own files share: the game's screen made once over the demo
// data set, and an input's bytes put where the game looks for a file by name: a stored or a packed
// member of a small archive of our own, or a plain file in the working folder.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "filemgr/filemgr.h"
#include "filemgr/lzss.h"
#include "fuzz_common.h"
#include "fuzz_game.h"
#include "graphics/anim.h"
#include "graphics/graphics.h"
#include "platform/win32/sched.h"
#include "shell/app.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"

namespace fuzz {

using Bytes = std::vector<uint8_t>;

inline void Check(bool ok, const char* target, const char* what) {
    if (!ok)
        Fail(target, what);
}

// Splits an input into pieces, each behind a 16-bit length (low byte first); the last piece takes
// whatever is left when its length runs past the end.
class Pieces {
  public:
    Pieces(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    Bytes Next() {
        size_t n = Byte();
        n |= size_t{Byte()} << 8;
        n = std::min(n, size_ - at_);
        Bytes b(data_ + at_, data_ + at_ + n);
        at_ += n;
        return b;
    }
    Bytes Rest() {
        Bytes b(data_ + at_, data_ + size_);
        at_ = size_;
        return b;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

enum class Where { kStored, kPacked, kPlain };

inline Where WhereFrom(uint8_t bits) {
    switch (bits % 3) {
        case 0:
            return Where::kStored;
        case 1:
            return Where::kPacked;
        default:
            return Where::kPlain;
    }
}

struct File {
    std::string name;  // as the game asks for it
    Bytes bytes;
    bool pack = true;  // in an archive of packed members, whether this one is packed
};

inline void WriteWhole(const std::string& path, const uint8_t* data, size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    for (size_t done = 0; done < size;) {
        ssize_t w = ::write(fd, data + done, size - done);
        if (w <= 0)
            break;
        done += static_cast<size_t>(w);
    }
    ::close(fd);
}

// The packed forms of the pieces inputs had, by their bytes: most pieces of an input are those of
// the corpus entry it was mutated from, any of hundreds, and packing them again under the sanitizers
// was a quarter of the map target's time. The packed bytes lie in one ring, allocated at the first
// use, and the index in a fixed table, so neither a hit nor a miss allocates a block that outlives the
// input (the leak check re-runs an input that ends with more blocks than it began). Pieces are known
// by their size and a 64-bit hash of their bytes.
class PackedCache {
  public:
    // The packed form of `plain`: empty when packing does not make it shorter (the member is then
    // stored). Valid until the next call.
    std::string_view Find(const Bytes& plain) {
        if (!ring_)
            ring_.reset(new uint8_t[kRing]);
        const std::string_view bytes(reinterpret_cast<const char*>(plain.data()), plain.size());
        const uint64_t hash = std::hash<std::string_view>{}(bytes);
        Entry& e = table_[hash % kEntries];
        if (e.used && e.hash == hash && e.size == plain.size() && clobbered_ <= e.at + kRing)
            return Packed(e);
        // Packed in place at the ring's head: LzssEncode may write up to the piece's size there.
        if (pos_ % kRing + plain.size() > kRing)
            pos_ += kRing - pos_ % kRing;
        uint8_t* out = ring_.get() + pos_ % kRing;
        const size_t n = LzssEncode(plain.data(), out, plain.size());
        clobbered_ = std::max(clobbered_, pos_ + plain.size());
        e = {true, hash, plain.size(), pos_, n < plain.size() ? n : 0};
        pos_ += e.packed;
        return Packed(e);
    }

  private:
    static constexpr size_t kRing = size_t{16} << 20;  // a few times a map corpus's bytes
    static constexpr size_t kEntries = 16384;
    struct Entry {
        bool used = false;
        uint64_t hash = 0;
        size_t size = 0;
        uint64_t at = 0;    // where its packed bytes begin, counted from the ring's first byte ever
        size_t packed = 0;  // 0: stored as it is
    };
    std::string_view Packed(const Entry& e) const {
        return {reinterpret_cast<const char*>(ring_.get() + e.at % kRing), e.packed};
    }
    std::unique_ptr<uint8_t[]> ring_;
    uint64_t pos_ = 0;        // the next piece's place, counted as Entry::at
    uint64_t clobbered_ = 0;  // the end of the bytes written so far: older bytes a lap behind are gone
    Entry table_[kEntries];
};

// The files of one input, in place while it lives. Only one stage is open at a time, and it is the only
// archive open, so the game finds its members by their names. Names are upper-case, as the plain files
// are made, so a lookup in any letter case finds them.
class Stage {
  public:
    Stage(const std::vector<File>& files, Where where) {
        if (where == Where::kPlain) {
            for (const File& f : files) {
                plain_.push_back(UpperName(f.name.c_str(), kArchiveMaxPath));
                WriteWhole(plain_.back(), f.bytes.data(), f.bytes.size());
            }
            return;
        }
        size_t total = kArchiveDataStart + kArchiveEntryBytes * files.size();
        for (const File& f : files) total += f.bytes.size();
        Bytes a(kArchiveDataStart, 0);
        a.reserve(total);
        std::memcpy(a.data(), ArchiveSignature, sizeof ArchiveSignature);
        PutLe32At(a, kArchiveHeaderBytes, static_cast<uint32_t>(files.size()));
        Bytes dir;
        for (const File& f : files) {
            std::string_view stored(reinterpret_cast<const char*>(f.bytes.data()), f.bytes.size());
            uint32_t method = kMethodStored;
            if (where == Where::kPacked && f.pack && !f.bytes.empty()) {
                static PackedCache cache;
                if (const std::string_view packed = cache.Find(f.bytes); !packed.empty()) {
                    stored = packed;
                    method = kMethodPacked;
                }
            }
            Bytes e(kArchiveEntryBytes, 0xA3);
            const std::string upper = UpperName(f.name.c_str(), kArchiveMaxPath);
            std::memcpy(e.data(), upper.c_str(), upper.size() + 1);
            PutLe32At(e, kArchiveNameBytes, method);
            PutLe32At(e, kArchiveNameBytes + 4, static_cast<uint32_t>(f.bytes.size()));
            PutLe32At(e, kArchiveNameBytes + 8, static_cast<uint32_t>(stored.size()));
            PutLe32At(e, kArchiveNameBytes + 12, static_cast<uint32_t>(a.size()));
            // As bytes of the vector's own type, so the insert is one copy, not a loop converting
            // each (under the sanitizers, a checked loop: a fifth of the map target's time).
            const auto* from = reinterpret_cast<const uint8_t*>(stored.data());
            a.insert(a.end(), from, from + stored.size());
            dir.insert(dir.end(), e.begin(), e.end());
        }
        a.insert(a.end(), dir.begin(), dir.end());
        WriteWhole(ArchivePath(), a.data(), a.size());
        if (OpenArchive(ArchivePath().c_str()) != kFileOk)
            Fail("files", "an archive of our own making is refused");
        open_ = true;
    }
    ~Stage() {
        if (open_ && CloseArchive(ArchivePath().c_str()) != kFileOk)
            Fail("files", "the input's archive does not close");
        for (const std::string& p : plain_) ::unlink(p.c_str());
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // In the working folder, removed at exit. The name is never destroyed: the exit handler is
    // registered before a static's destructor would be, so it would run after it and unlink through
    // a freed name, leaving the file behind.
    static const std::string& ArchivePath() {
        static const std::string* const path = [] {
            auto* p = new std::string("fuzz-files-" + std::to_string(::getpid()) + ".quv");
            std::atexit([] { ::unlink(ArchivePath().c_str()); });
            return p;
        }();
        return *path;
    }

  private:
    bool open_ = false;
    std::vector<std::string> plain_;
};

// The game's screen as the game thread makes it, over the demo data set: the display, the pages with
// the palette of "Mouse.BMP", the layers and work surfaces, the text plane and the shared pictures.
// Frames are not shown: presenting stands for one tick of the timer, so waits inside the game's steps
// end without a timer thread. With keepArchive false the demo archive is closed again afterwards, so
// the inputs' own members are the only ones found.
inline void SetUpScreen(const char* target, bool keepArchive) {
    SetUpGame(target);
    g_TicksLeft = INT_MAX;  // every present is one tick: a file's input asks for no long wait
    if (!keepArchive && CloseArchive(g_GameArchive.c_str()) != kFileOk)
        Fail(target, "the demo archive does not close");
}

}  // namespace fuzz

// The font library keeps what it matches in caches of its own on first use, which the leak checker
// cannot see through. (Each target is one file, so this is defined once in each.)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
