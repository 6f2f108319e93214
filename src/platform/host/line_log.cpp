/*
 * Writes each entry at once, flushed, to the file named by the given environment variable or else
 * to stderr, under the log's own lock. A debug line equal to the debug line just before it is only
 * counted. The count is written before the next entry, by Flush, by the destructor, or at exit by
 * FlushAll, which reaches every live log through a global list.
 */
#include "platform/host/line_log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace host {

namespace {

// The logs alive, so a run of repeats still open at exit gets its count: the hosts are never
// destroyed, so their logs' destructors do not run.
std::mutex& LogsLock() {
    // Allocated and never freed, so FlushAll at exit still finds a live mutex and list whatever
    // order static objects are destroyed in.
    static std::mutex* m = new std::mutex();
    return *m;
}
std::vector<LineLog*>& Logs() {
    static std::vector<LineLog*>* logs = new std::vector<LineLog*>();
    return *logs;
}
void FlushAll() {
    std::lock_guard<std::mutex> lock(LogsLock());
    for (LineLog* log : Logs()) log->Flush();
}

std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

}  // namespace

LineLog::LineLog(const char* envVariable) {
    const char* path = std::getenv(envVariable);
    if (path && *path)
        file_ = std::fopen(path, "wb");
    const char* debug = std::getenv("VELUNOR_DEBUG");
    debugToStderr_ = debug && std::strcmp(debug, "1") == 0;
    std::lock_guard<std::mutex> lock(LogsLock());
    // A function-local static, so the exit handler is registered once, by the first log made,
    // however many logs follow.
    static const bool registered = std::atexit(FlushAll) == 0;
    (void)registered;
    Logs().push_back(this);
}

LineLog::~LineLog() {
    {
        std::lock_guard<std::mutex> lock(LogsLock());
        auto& logs = Logs();
        // Taken out of the list before the last flush, so FlushAll at exit never reaches a log
        // being destroyed.
        logs.erase(std::remove(logs.begin(), logs.end(), this), logs.end());
    }
    Flush();
    if (file_)
        std::fclose(file_);
}

void LineLog::Put(FILE* out, std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    // Flushed per line, so the lines already written reach the file even when the process ends
    // through _exit without exit handlers.
    std::fflush(out);
}

void LineLog::FlushLocked() {
    if (repeats_ > 0) {
        FILE* out = file_ ? file_ : stderr;
        // For example, three more identical debug lines give "(last line repeated 3 more times)",
        // and one gives "1 more time".
        Put(out, "(last line repeated " + std::to_string(repeats_) +
                     (repeats_ == 1 ? " more time)" : " more times)"));
    }
    repeats_ = 0;
}

void LineLog::Flush() {
    std::lock_guard<std::mutex> lock(lock_);
    FlushLocked();
}

void LineLog::Write(std::string_view line) {
    line = Trimmed(line);
    std::lock_guard<std::mutex> lock(lock_);
    // A plain entry first closes any run of repeats, so the count stands right after the line it
    // counts; clearing lastWasDebug_ makes the same debug line after it be written again.
    FlushLocked();
    lastWasDebug_ = false;
    Put(file_ ? file_ : stderr, line);
}

void LineLog::WriteDebug(std::string_view line) {
    line = Trimmed(line);
    std::lock_guard<std::mutex> lock(lock_);
    // With nowhere to write, the line is dropped before any comparison, so no run of repeats
    // builds up.
    if (!file_ && !debugToStderr_)
        return;
    if (lastWasDebug_ && line == lastDebug_) {
        ++repeats_;
        return;
    }
    FlushLocked();
    lastWasDebug_ = true;
    lastDebug_ = line;
    Put(file_ ? file_ : stderr, line);
}

}  // namespace host
