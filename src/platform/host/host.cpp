#include "platform/host/host.h"

#include <cstdio>
#include <mutex>

namespace host {

namespace {

// Stands in while no host is installed (unit tests of single modules): nothing is shown, the log
// goes to stderr and every box is answered OK.
class NullHost final : public Host {
  public:
    // Like the headless host, it keeps the audio commands in its log.
    bool CommandsLogged() const override { return true; }
    void Log(std::string_view line) override {
        std::lock_guard<std::mutex> lock(m_);
        std::fwrite(line.data(), 1, line.size(), stderr);
        if (line.empty() || line.back() != '\n')
            std::fputc('\n', stderr);
    }

  private:
    std::mutex m_;
};

// Never destroyed either: static destructors may still log after the installed host is gone.
NullHost& TheNullHost() {
    static NullHost* h = new NullHost();
    return *h;
}
// Never destroyed by the process's exit: a host may hold a display connection that is already gone
// when the system ends the process (an X I/O error exits from inside the library).
Host* g_host = nullptr;

}  // namespace

const RECT* ChangedSince(uint64_t kept, const FrameDelta* deltas, int deltaCount) {
    const RECT* best = nullptr;
    int64_t bestArea = 0;
    for (int i = 0; i < deltaCount; ++i) {
        if (kept == 0 || deltas[i].base != kept)
            continue;
        const RECT& r = deltas[i].changed;
        const int64_t area =
            r.left < r.right && r.top < r.bottom ? int64_t{r.right - r.left} * (r.bottom - r.top) : 0;
        if (!best || area < bestArea) {
            best = &r;
            bestArea = area;
        }
    }
    return best;
}

Host& Current() {
    return g_host ? *g_host : static_cast<Host&>(TheNullHost());
}
bool Installed() {
    return g_host != nullptr;
}
void Install(std::unique_ptr<Host> h) {
    delete g_host;
    g_host = h.release();
}
void Uninstall() {
    delete g_host;
    g_host = nullptr;
}

}  // namespace host
