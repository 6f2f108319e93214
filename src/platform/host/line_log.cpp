#include "platform/host/line_log.h"

#include <cstdlib>

namespace host {

LineLog::LineLog(const char* envVariable) {
    const char* path = std::getenv(envVariable);
    if (path && *path)
        file_ = std::fopen(path, "wb");
}

LineLog::~LineLog() {
    if (file_)
        std::fclose(file_);
}

void LineLog::Write(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    std::lock_guard<std::mutex> lock(lock_);
    FILE* out = file_ ? file_ : stderr;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

}  // namespace host
