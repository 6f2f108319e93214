#include "platform/crt/io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace crt {

int TranslateOpenFlags(int crt) {
    int flags = 0;
    switch (crt & 3) {
        case kReadOnly:
            flags = O_RDONLY;
            break;
        case kWriteOnly:
            flags = O_WRONLY;
            break;
        default:
            flags = O_RDWR;
            break;
    }
    if (crt & kAppend)
        flags |= O_APPEND;
    if (crt & kCreate)
        flags |= O_CREAT;
    if (crt & kTruncate)
        flags |= O_TRUNC;
    if (crt & kExclusive)
        flags |= O_EXCL;
    return flags;
}

int Open(const std::string& path, int crtFlags) {
    return ::open(path.c_str(), TranslateOpenFlags(crtFlags) | O_CLOEXEC, 0666);
}

int Close(int fd) {
    return ::close(fd);
}

int Remove(const std::string& path) {
    return ::unlink(path.c_str());
}

namespace {

// Goes on after short transfers and interrupted calls until n bytes are done, the file ends or an
// error stops it; `step(done)` moves the bytes from `done` on and returns what the system call did.
template <class Step>
size_t Whole(size_t n, Step step) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = step(done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += static_cast<size_t>(r);
    }
    return done;
}

off_t At(int64_t offset, size_t done) {
    return static_cast<off_t>(offset + static_cast<int64_t>(done));
}

}  // namespace

size_t ReadAt(int fd, void* buffer, size_t n, int64_t offset) {
    auto* p = static_cast<uint8_t*>(buffer);
    return Whole(n, [&](size_t done) { return ::pread(fd, p + done, n - done, At(offset, done)); });
}

size_t WriteAt(int fd, const void* buffer, size_t n, int64_t offset) {
    const auto* p = static_cast<const uint8_t*>(buffer);
    return Whole(n, [&](size_t done) { return ::pwrite(fd, p + done, n - done, At(offset, done)); });
}

int64_t FileLength(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool ReplaceWhole(const std::string& path, const void* data, size_t size) {
    static std::atomic<unsigned> serial{0};
    std::string temp = path + ".new" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = WriteAt(fd, data, size, 0) == size;
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace crt
