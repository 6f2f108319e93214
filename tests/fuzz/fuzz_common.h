// What every fuzz target shares: a host that swallows the debug lines a bad input produces, so the
// fuzzer spends its time on the code and not on the terminal.
#pragma once

#include <memory>

#include "memory/memory.h"
#include "platform/host/host.h"

namespace fuzz {

class QuietHost final : public host::Host {
  public:
    bool IsHeadless() const override { return true; }
    void Present(const host::FrameData&) override {}
    void FrameBegin() override {}
    void FrameEnd() override {}
    void PumpEvents(uint32_t) override {}
    int MessageBox(std::string_view, std::string_view, unsigned) override { return IDOK; }
    void Log(std::string_view) override {}
    void MainWindowCreated(HWND, std::string_view, int, int) override {}
    void MainWindowDestroyed() override {}
    void SetSystemCursorVisible(bool) override {}
};

// A small heap: a directory entry that claims gigabytes is refused, as on a machine of the time.
inline void SetUp() {
    host::Install(std::make_unique<QuietHost>());
    QuvSetMaxBlock(size_t{8} << 20);
}

}  // namespace fuzz
