// The opening script's assembler: instructions by name with their operands laid out as the opening's
// table says, positions as jump targets, raw bytes, and the sources it refuses with a line number.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

// The assembler binary, located through the build's output folder.
const std::string kOpasm = std::string(VELUNOR_BIN_DIR) + "/opasm";

// The result of one assembler run: exitCode stays -1 if the process did not exit normally, and
// bytes stays empty when no output file was made.
struct Assembled {
    int exitCode = -1;
    std::string bytes, errors;
};

// Each call writes the source into its own temporary folder, so runs never share files. The output
// and standard-error paths are single-quoted so the folder path is passed as one shell word.
Assembled Assemble(const std::string& source) {
    proc::TempFolder folder;
    const std::string dir = folder.path();
    proc::WriteFile(dir + "/in.ops", source);
    const std::string cmd = kOpasm + " '" + dir + "/in.ops' '" + dir + "/out.DAT' 2> '" + dir + "/err.txt'";
    const int status = std::system(cmd.c_str());
    Assembled a;
    a.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The output is read only if the file exists, so a refused source gives empty bytes.
    if (std::filesystem::exists(dir + "/out.DAT"))
        a.bytes = proc::ReadFile(dir + "/out.DAT");
    a.errors = proc::ReadFile(dir + "/err.txt");
    return a;
}

TEST(Opasm, InstructionsTakeTheirOperandsAsTheTableLaysThemOut) {
    const Assembled a = Assemble(
        "; a comment\n"
        "OpeningOpLoadLayer 3, 8        ; b b\n"
        "OpeningOpAnimLoad 2, 7         ; b w\n"
        "@back:\n"
        "OpLayerMove -2, 0x1234         ; s s\n"
        "OpLoadListFile \"A;B.LST\"     ; a string, its ; kept\n"
        "OpJumpAppended @back\n"
        ".byte 0x00, 255\n"
        "end\n");
    ASSERT_EQ(a.exitCode, 0) << a.errors;
    // Worked bytes: -2 as a signed word is FE FF, and 0x1234 is stored low byte first as 34 12.
    // The string ends in a zero byte. @back sits after 3+4 bytes, so the jump's target is 07 00.
    // The .byte line gives 00 FF, and end adds FF.
    const std::string want = std::string("\x07\x03\x08", 3) + std::string("\x1E\x02\x07\x00", 4) +
                             std::string("\x5B\xFE\xFF\x34\x12", 5) +
                             std::string(
                                 "\x54"
                                 "A;B.LST\0",
                                 9) +
                             std::string("\x51\x07\x00", 3) + std::string("\x00\xFF\xFF", 3);
    EXPECT_EQ(a.bytes, want);
}

TEST(Opasm, ABadSourceIsRefusedWithItsLineAndWritesNothing) {
    struct Case {
        const char* name;
        const char* source;
        const char* error;
    };
    // Each expected error is a fragment of stderr, so the wording around it may vary.
    const Case cases[] = {
        {"unknown name", "OpeningOpNoSuch\nend\n", "line 1: no opening instruction"},
        {"an event op the opening lacks", "OpShowText 1\nend\n", "line 1: no opening instruction"},
        {"too few operands", "OpeningOpLoadLayer 1\nend\n", "line 1: OpeningOpLoadLayer takes 2"},
        {"a byte too large", "OpeningOpClearPage 256\nend\n", "line 1: operand 256"},
        {"a variable past 7", "OpAnimPlay 8\nend\n", "line 1: operand 8"},
        {"a missing position", "\nOpJumpAppended @nowhere\nend\n", "line 2: no position @nowhere"},
        {"a position named twice", "@a:\n@a:\nend\n", "line 2: position @a named twice"},
        {"no end byte", "OpeningOpNop23\n", "must end with its end byte"},
        {"a string without quotes", "OpLoadListFile A.LST\nend\n", "line 1: a string in double quotes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Assembled a = Assemble(c.source);
        EXPECT_EQ(a.exitCode, 1);
        EXPECT_NE(a.errors.find(c.error), std::string::npos) << a.errors;
        // An empty result shows that no output file was left behind for a refused source.
        EXPECT_TRUE(a.bytes.empty());
    }
}

}  // namespace
