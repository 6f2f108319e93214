// The run log: debug lines that repeat are written once with a count; other entries end a run of
// repeats; debugger output reaches standard error only when asked for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/line_log.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

class LineLogTest : public ::testing::Test {
  protected:
    // Each test gets its own fresh directory from the mkdtemp template, and VELUNOR_DEBUG is
    // cleared so an inherited setting cannot change what the log writes.
    void SetUp() override {
        char made[] = "/tmp/velunor-log-XXXXXX";
        ASSERT_NE(mkdtemp(made), nullptr);
        dir_ = made;
        unsetenv("VELUNOR_DEBUG");
    }
    // Both variables are cleared so no later test inherits a log path, and the error_code overload
    // of remove_all reports failure instead of throwing.
    void TearDown() override {
        unsetenv("VELUNOR_TEST_LOG");
        unsetenv("VELUNOR_DEBUG");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string dir_;
};

struct Entry {
    bool debug;
    const char* text;
};

TEST_F(LineLogTest, RepeatedDebugLinesAreCounted) {
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        const char* written;
    } cases[] = {
        {"Once", {{true, "a"}}, "a\n"},
        {"Twice", {{true, "a\r\n"}, {true, "a"}}, "a\n(last line repeated 1 more time)\n"},
        {"ManyThenAnother",
         {{true, "a"}, {true, "a"}, {true, "a"}, {true, "b"}},
         "a\n(last line repeated 2 more times)\nb\n"},
        {"AnEntryBetweenEndsTheRun",
         {{true, "a"}, {true, "a"}, {false, "box: x"}, {true, "a"}},
         "a\n(last line repeated 1 more time)\nbox: x\na\n"},
        {"OtherEntriesAreNeverCounted", {{false, "m"}, {false, "m"}}, "m\nm\n"},
        {"OpenRunCountedAtTheEnd",
         {{true, "b"}, {true, "a"}, {true, "a"}},
         "b\na\n(last line repeated 1 more time)\n"},
    };
    for (const Case& c : cases) {
        // Each case writes to its own file named after the case, so output from one case is never
        // read by another.
        std::string path = dir_ + "/" + c.name + ".txt";
        setenv("VELUNOR_TEST_LOG", path.c_str(), 1);
        {
            // The log lives only in this inner scope, so it is destroyed before the file is read;
            // the repeat count of a run still open at the end, as in OpenRunCountedAtTheEnd, must
            // be written by then.
            host::LineLog log("VELUNOR_TEST_LOG");
            for (const Entry& e : c.entries) e.debug ? log.WriteDebug(e.text) : log.Write(e.text);
        }
        EXPECT_EQ(ReadAll(path), c.written) << c.name;
    }
}

// Without a log file, standard error gets the run's own entries, and debugger output only with
// VELUNOR_DEBUG=1.
TEST_F(LineLogTest, DebugOutputOnStandardErrorOnlyWhenAsked) {
    // With no log path set, the log has no file and writes to standard error.
    unsetenv("VELUNOR_TEST_LOG");
    for (const char* debug : {"", "0", "1"}) {
        std::string path = dir_ + "/err.txt";
        // Buffered output is flushed before fd 2 is swapped so it does not land in the file; the
        // duplicate of fd 2 lets it be restored afterwards.
        fflush(stderr);
        int saved = dup(2);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        dup2(fileno(f), 2);
        // An empty value means the variable is unset; "0" checks that only "1" turns debug output
        // on.
        if (*debug)
            setenv("VELUNOR_DEBUG", debug, 1);
        else
            unsetenv("VELUNOR_DEBUG");
        {
            host::LineLog log("VELUNOR_TEST_LOG");
            log.WriteDebug("debug line");
            log.Write("box: told");
        }
        // The second flush pushes the log's writes into the file before fd 2 is restored.
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::fclose(f);
        const bool shown = std::string(debug) == "1";
        EXPECT_EQ(ReadAll(path), shown ? "debug line\nbox: told\n" : "box: told\n")
            << "VELUNOR_DEBUG=" << debug;
    }
}

}  // namespace
