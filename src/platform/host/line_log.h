// The run log both hosts write: one line per entry, to a file or to stderr, safe from any thread.
#pragma once

#include <cstdio>
#include <mutex>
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

  private:
    std::mutex lock_;
    FILE* file_ = nullptr;
};

}  // namespace host
