// The run log both hosts write: one line per entry, to a file or to stderr, safe from any thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace host {

class LineLog {
  public:
    // Opens the file named by the environment variable, if set; otherwise lines go to stderr.
    explicit LineLog(const char* envVariable);
    ~LineLog();
    LineLog(const LineLog&) = delete;
    LineLog& operator=(const LineLog&) = delete;
    // Trailing CR and LF are dropped; each entry ends with one LF.
    void Write(std::string_view line);
    // Debugger output: to the file; without one, to stderr only with VELUNOR_DEBUG=1. A line the same
    // as the debug line just before it is counted, and the count written once the run of them ends.
    void WriteDebug(std::string_view line);
    // Whether WriteDebug writes anywhere (fixed when the log is made).
    bool DebugKept() const { return file_ || debugToStderr_; }
    // Writes the count of a run of repeats still open (at exit, or before the file closes).
    void Flush();

  private:
    void FlushLocked();
    void Put(FILE* out, std::string_view line);

    std::mutex lock_;
    FILE* file_ = nullptr;
    bool debugToStderr_ = false;
    bool lastWasDebug_ = false;
    std::string lastDebug_;
    uint64_t repeats_ = 0;
};

}  // namespace host
