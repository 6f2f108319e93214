// The tests' own temporary folders go when the test that made them ends, also when it ends early on
// a failed assertion, so the test command leaves nothing behind in /tmp.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process.h"

namespace {

TEST(TempFolder, IsRemovedWithWhatItHoldsWhenItsScopeEnds) {
    std::string path;
    // As an ASSERT_ that fails returns from the test body.
    auto bodyThatReturnsEarly = [&path] {
        proc::TempFolder tmp;
        path = tmp.path();
        std::filesystem::create_directories(path + "/game/Music");
        proc::WriteFile(path + "/game/Music/Track02.wav", "RIFF");
        if (!path.empty())
            return;
        proc::WriteFile(path + "/never", "");
    };
    bodyThatReturnsEarly();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind("/tmp/velunor-e2e-", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TempFolder, MovesWithoutRemovingTwice) {
    std::string path;
    {
        proc::TempFolder outer;
        {
            proc::TempFolder inner;
            path = inner.path();
            outer = std::move(inner);
        }
        EXPECT_TRUE(std::filesystem::exists(path)) << "the moved-from folder does not remove it";
        EXPECT_EQ(outer.path(), path);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
