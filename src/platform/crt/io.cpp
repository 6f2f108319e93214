#include "platform/crt/io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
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

int Open(const std::string& path, int crtFlags, int64_t* length) {
    // Never wait in open(): a FIFO or a device there would hold the game until someone else acted.
    // Callers take regular files only, and for those the flag changes nothing, so it goes again: the
    // status flags are those the open asked for (F_SETFL changes only those), less that one.
    const int flags = TranslateOpenFlags(crtFlags);
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    const int64_t n = fd >= 0 ? FileLength(fd) : -1;
    if (n >= 0)
        ::fcntl(fd, F_SETFL, flags);
    if (length)
        *length = n;
    return fd;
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

namespace {

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

const char kTempMark[] = ".new";

// NAME.newPID-SERIAL: the NAME and the PID, or false for any other name.
bool ParseTemporaryName(std::string_view entry, std::string_view* name, long* pid) {
    size_t mark = entry.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0)
        return false;
    std::string_view rest = entry.substr(mark + sizeof kTempMark - 1);
    size_t dash = rest.find('-');
    auto digits = [](std::string_view d) {
        return !d.empty() && d.size() <= 9 && d.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (dash == std::string_view::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)))
        return false;
    *name = entry.substr(0, mark);
    *pid = std::stol(std::string(rest.substr(0, dash)));
    return *pid > 0;
}

bool ProcessRuns(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

std::vector<std::string> RemoveLeftoverTemporaries(const std::string& path,
                                                   const std::function<bool(std::string_view name)>& ours) {
    // Enough for any game folder; a huge one is not searched to its end on every save.
    constexpr int kMaxEntries = 4096;
    std::vector<std::string> removed;
    DIR* dir = ::opendir(FolderOf(path).c_str());
    if (!dir)
        return removed;
    int seen = 0;
    while (dirent* e = ::readdir(dir)) {
        if (++seen > kMaxEntries)
            break;
        std::string_view entry = e->d_name;
        std::string_view name;
        long pid = 0;
        if (!ParseTemporaryName(entry, &name, &pid) || !ours(name) || ProcessRuns(pid))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::unlinkat(::dirfd(dir), e->d_name, 0) == 0)
            removed.emplace_back(entry);
    }
    ::closedir(dir);
    return removed;
}

bool ReplaceWhole(const std::string& path, const void* data, size_t size) {
    static std::atomic<unsigned> serial{0};
    std::string temp = path + kTempMark + std::to_string(::getpid()) + "-" + std::to_string(serial++);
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
    int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace crt
