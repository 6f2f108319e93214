// Runs the game executable as a player would, with the host chosen by environment variables.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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

inline std::string TempDir() {
    char dir[] = "/tmp/velunor-e2e-XXXXXX";
    return mkdtemp(dir) ? dir : "/tmp";
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// Starts `exe` in `cwd` with `env` added to ours; returns its pid.
inline pid_t Start(const std::string& exe, const std::string& cwd, const std::map<std::string, std::string>& env) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(127);
        for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) dup2(devnull, 0);
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits for the process; -1 when it did not exit normally (a crash).
inline int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int Run(const std::string& exe, const std::string& cwd, const std::map<std::string, std::string>& env) {
    return Wait(Start(exe, cwd, env));
}

}  // namespace proc
