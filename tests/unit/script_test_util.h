// Shared by the script tests: a scratch working folder, a recording host, fresh script buffers for
// every test, and scripts written in the assembler's text form.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <string>

#include "support/fake_host.h"
#include "qscript.h"
#include "script/script.h"
#include "shell/app.h"
#include "unit/quv_test_util.h"

namespace scripttest {

// A process may write files of at most `bytes` while this lives; a write beyond fails short.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = old_;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

using quvtest::Bytes;

inline Bytes Asm(const std::string& source, const Bytes* main = nullptr) {
    qscript::Options o;
    o.mainFile = main;
    qscript::Result r = qscript::Assemble(source, o);
    std::string errors;
    for (const std::string& e : r.errors) errors += e + "\n";
    EXPECT_TRUE(r.ok) << errors << source;
    return r.bytes;
}

// A new, zero-filled script buffer for a test's next script; the rest of the state stays as it is.
inline void FreshScriptBuffer() {
    FreeScriptBuffers();
    g_ScriptBuffer = nullptr;
    g_ScriptBufferSize = 0;
    g_ScriptFileSize = 0;
}

// The bytes as the loaded main file, at the buffer's start.
inline void LoadMain(const Bytes& b) {
    ASSERT_TRUE(EnsureScriptBuffer());
    ASSERT_LE(b.size(), kTextBufferBytes);
    std::memcpy(ScriptBufferStorage(), b.data(), b.size());
    g_ScriptFileSize = static_cast<uint32_t>(b.size());
}

// The bytes as the appended file, behind the main file.
inline void LoadAppended(const Bytes& b) {
    ASSERT_LE(g_ScriptFileSize + b.size(), kTextBufferBytes);
    std::memcpy(ScriptBufferStorage() + g_ScriptFileSize, b.data(), b.size());
}

class ScriptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterShellResources();  // the error reporter's texts
        ResetScriptState();
        ResetFrameState();
    }
    void TearDown() override {
        ResetScriptState();
        ResetFrameState();
        ResetFilemgrState();
    }
    size_t Logged(const std::string& utf8) const {
        size_t n = 0;
        for (const auto& l : rec_->lines)
            if (l.find(utf8) != std::string::npos)
                ++n;
        return n;
    }
    size_t Lines() const { return rec_->lines.size(); }

    quvtest::ScratchFolder dir_;
    testhost::ScopedHost rec_;
};

}  // namespace scripttest
