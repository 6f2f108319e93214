// The demo game's event scripts use the whole instruction set: `qscript unused` over every event
// script the demo archive packs lists nothing. Each script is taken as the archive holds it, so a
// script that is assembled but not packed does not count.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "filemgr/filemgr.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = VELUNOR_BIN_DIR;

// The archive member's bytes; false when the archive does not hold it.
bool ReadMember(const std::string& name, std::string* out) {
    FilexHandle f;
    if (FilexOpen(name.c_str(), &f, kOpenReadOnly) != kFileOk)
        return false;
    out->assign(static_cast<size_t>(f.size), '\0');
    const int got = FilexRead(&f, out->data(), static_cast<int>(out->size()));
    FilexClose(&f);
    return got == static_cast<int>(out->size());
}

TEST(DemoOpcodes, EveryOpcodeAndSubOperationIsUsedByTheDemosScripts) {
    const std::string archive = kBin + "/demo/qor1.quv";
    ASSERT_EQ(OpenArchive(archive.c_str()), kFileOk);
    proc::TempFolder folder;
    std::vector<std::string> packed;
    // The event scripts are the ones the script assembler wrote; the archive's other .DAT members (the
    // schedule, the opening script) are byte codes of their own.
    for (const auto& e : fs::directory_iterator(kBin + "/scripts")) {
        if (e.path().extension() != ".DAT")
            continue;
        const std::string name = e.path().filename().string();
        std::string bytes;
        if (!ReadMember(name, &bytes))
            continue;
        EXPECT_EQ(bytes, proc::ReadFile(e.path().string())) << name << " is packed other than assembled";
        packed.push_back(folder.path() + "/" + name);
        proc::WriteFile(packed.back(), bytes);
    }
    CloseArchive(archive.c_str());
    ASSERT_GE(packed.size(), 3u) << "P_MAIN, P_MAIN2 and a day script at least";

    std::string command = kBin + "/qscript unused";
    for (const std::string& p : packed) command += " '" + p + "'";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string unused;
    char line[256];
    while (std::fgets(line, sizeof line, p)) unused += line;
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(unused, "") << "no demo script uses these:\n" << unused;
}

}  // namespace
