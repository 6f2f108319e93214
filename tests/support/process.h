// Runs the game executable as a player would, with the host chosen by environment variables.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace proc {

inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// A fresh folder for one test, removed with all it holds when the object goes, also when the test
// fails an assertion and returns early.
class TempFolder {
  public:
    TempFolder() {
        char dir[] = "/tmp/velunor-e2e-XXXXXX";
        if (mkdtemp(dir))
            path_ = dir;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    TempFolder(TempFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    TempFolder& operator=(TempFolder&& other) noexcept {
        std::swap(path_, other.path_);
        return *this;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// Starts `exe` in `cwd` with `env` added to ours (and its standard error into `errPath`, when
// given); returns its pid.
inline pid_t Start(const std::string& exe, const std::string& cwd,
                   const std::map<std::string, std::string>& env, const std::string& errPath = "") {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0)
            _exit(127);
        for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0)
            dup2(devnull, 0);
        if (!errPath.empty()) {
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err >= 0)
                dup2(err, 2);
        }
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits for the process; -1 when it did not exit normally (a crash).
inline int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// As Wait, but ends the process (and answers -2) when it has not exited within `seconds`.
inline int WaitFor(pid_t pid, int seconds, bool killOnTimeout = true) {
    for (int i = 0; i < seconds * 20; ++i) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0)
            return -1;
        usleep(50000);
    }
    if (killOnTimeout) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return -2;
}

// The processes whose parent is `parent`, from /proc.
inline std::vector<pid_t> Children(pid_t parent) {
    std::vector<pid_t> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string stat = ReadFile("/proc/" + name + "/stat");
        size_t close = stat.rfind(')');
        char state = 0;
        long ppid = 0;
        if (close != std::string::npos &&
            std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == parent)
            out.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return out;
}

// Whether the process has taken the stop signals over (they are blocked in its first thread, for its
// watcher to take): from then on a signal asks the game to stop instead of killing it outright. Only
// once it runs `exe`: between fork and exec the child is still a copy of the test, and a sanitizer's
// fork blocks every signal there for a moment, which would read as taken.
inline bool TakesStopSignals(pid_t pid, const std::string& exe) {
    std::error_code ec;
    const std::string self = "/proc/" + std::to_string(pid);
    if (!std::filesystem::equivalent(self + "/exe", exe, ec) || ec)
        return false;
    std::string status = ReadFile(self + "/status");
    size_t at = status.find("SigBlk:");
    if (at == std::string::npos)
        return false;
    unsigned long long mask = std::strtoull(status.c_str() + at + 7, nullptr, 16);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        if ((mask >> (sig - 1) & 1) == 0)
            return false;
    return true;
}

// Waits until the process takes the stop signals (at most `seconds`).
inline bool WaitUntilItTakesStopSignals(pid_t pid, const std::string& exe, int seconds) {
    for (int i = 0; i < seconds * 100; ++i) {
        if (TakesStopSignals(pid, exe))
            return true;
        usleep(10000);
    }
    return false;
}

inline int Run(const std::string& exe, const std::string& cwd, const std::map<std::string, std::string>& env,
               const std::string& errPath = "") {
    return Wait(Start(exe, cwd, env, errPath));
}

}  // namespace proc
