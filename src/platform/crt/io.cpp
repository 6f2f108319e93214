#include "platform/crt/io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

size_t ReadAt(int fd, void* buffer, size_t n, int64_t offset) {
    size_t done = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    while (done < n) {
        ssize_t r = ::pread(fd, p + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += static_cast<size_t>(r);
    }
    return done;
}

size_t WriteAt(int fd, const void* buffer, size_t n, int64_t offset) {
    size_t done = 0;
    const auto* p = static_cast<const uint8_t*>(buffer);
    while (done < n) {
        ssize_t r = ::pwrite(fd, p + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += static_cast<size_t>(r);
    }
    return done;
}

int64_t FileLength(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}

}  // namespace crt
