// labels: asan
// The script assembler and disassembler: every demo and test script comes back byte for byte, each
// check rejects its fixture, operands are range-checked, and offsets come out of positions.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "qscript.h"
#include "script/script_signatures.h"

namespace {

namespace fs = std::filesystem;
using qscript::Bytes;

std::string ReadText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

Bytes ReadBytes(const fs::path& p) {
    std::string s = ReadText(p);
    return Bytes(s.begin(), s.end());
}

std::string Errors(const qscript::Result& r) {
    std::string all;
    for (const std::string& e : r.errors) all += e + "\n";
    return all;
}

Bytes RoundTrip(const Bytes& b) {
    qscript::Options o;
    o.checks = false;
    qscript::Result r = qscript::Assemble(qscript::Disassemble(b), o);
    EXPECT_TRUE(r.ok) << Errors(r);
    return r.bytes;
}

TEST(QScript, EveryBuiltScriptComesBackByteForByte) {
    size_t seen = 0;
    for (const char* dir : {"scripts", "test_scripts"}) {
        for (const auto& e : fs::directory_iterator(fs::path(VELUNOR_BIN_DIR) / dir)) {
            if (e.path().extension() != ".DAT")
                continue;
            Bytes b = ReadBytes(e.path());
            EXPECT_EQ(RoundTrip(b), b) << e.path().filename();
            ++seen;
        }
    }
    EXPECT_GE(seen, 4u);  // P_MAIN, P_402, T_MAIN, T_DAY at least
}

TEST(QScript, ArbitraryBytesComeBackByteForByte) {
    std::vector<Bytes> cases = {
        {},
        {0xFE},
        {0x99, 0xFD, 0xFE, 0xFE, 0x05},
        {0x02, 'A', 'B'},                            // a string without its NUL
        {0x16, 0x09, 0x16},                          // an empty sub-operation, a cut one
        {0x5F, 0x01, 0x00, 0x00, 0x00, 0xFE, 0x01},  // a choice with no labels before the marker
        {0x2F, 0x00, 0xFF},                          // a word list of none
        {0x05, 0x09, 0x33, 0x0F, 0x00, 0x00},        // a variable 9, a flag word 15
        {0x16, 0x10, 0x00, 0x00, 0x34, 0x12},        // a label word above 255
        {0x02, '"', '\\', 0x80, 0x00},
    };
    uint32_t seed = 12345;
    for (int n = 0; n < 300; ++n) {
        Bytes b(static_cast<size_t>(n % 97));
        for (uint8_t& x : b) {
            seed = seed * 1103515245u + 12345u;
            x = static_cast<uint8_t>(seed >> 16);
        }
        cases.push_back(b);
    }
    for (const Bytes& b : cases) EXPECT_EQ(RoundTrip(b), b) << qscript::Disassemble(b);
}

// The first lines of a fixture say what it must fail with ("; expect: ...") and which main file it
// lies behind ("; main: NAME" from tests/fixtures/scripts/).
TEST(QScript, EachCheckRejectsItsFixture) {
    fs::path fixtures = fs::path(VELUNOR_SOURCE_DIR) / "tests/fixtures";
    size_t seen = 0;
    for (const auto& e : fs::directory_iterator(fixtures / "scripts_bad")) {
        std::string source = ReadText(e.path());
        std::string expect, mainName;
        for (size_t at = 0; at < source.size();) {
            size_t nl = source.find('\n', at);
            std::string line = source.substr(at, nl - at);
            if (line.rfind("; expect: ", 0) == 0)
                expect = line.substr(10);
            if (line.rfind("; main: ", 0) == 0)
                mainName = line.substr(8);
            at = nl == std::string::npos ? source.size() : nl + 1;
        }
        ASSERT_FALSE(expect.empty()) << e.path().filename();
        Bytes main;
        qscript::Options o;
        if (!mainName.empty()) {
            qscript::Result m = qscript::Assemble(ReadText(fixtures / "scripts" / (mainName + ".qs")));
            ASSERT_TRUE(m.ok) << Errors(m);
            main = m.bytes;
            o.mainFile = &main;
        }
        qscript::Result r = qscript::Assemble(source, o);
        EXPECT_FALSE(r.ok) << e.path().filename();
        EXPECT_NE(Errors(r).find(expect), std::string::npos) << e.path().filename() << "\n" << Errors(r);
        EXPECT_TRUE(r.bytes.empty());
        // Without the checks it assembles: only the check refused it.
        o.checks = false;
        EXPECT_TRUE(qscript::Assemble(source, o).ok) << e.path().filename();
        ++seen;
    }
    EXPECT_EQ(seen, 7u);
}

TEST(QScript, OperandsOutsideTheirKindAreRefused) {
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"OpAnimPlay 8", "variable 8 is outside 0-7"},
        {"OpSetFlags 15, 1", "story-flag word 15 is outside 0-14"},
        {"OpPlayMusic 256", "byte 256 is outside 0-255"},
        {"OpShowText 0x10000", "word 0x10000 is outside"},
        {"OpLayerMove -32769, 0", "signed word -32769 is outside"},
        {"OpGoto 300", "label 300 is outside"},
        {"OpChoice 1, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11", "1 to 10 item labels"},
        {"OpChoice 1, 2, 3", "1 to 10 item labels"},
        {"OpTextRotate", "1 to 255 words"},
        {"OpShowText", "too few operands"},
        {"OpShowText 1, 2", "too many operands"},
        {"OpLoadMessageFile A.MSG", "must be a string"},
        {"OpLoadMessageFile \"\"", "empty file name"},
        {"OpLoadMessageFile \"A\\x00\"", "must be a string"},
        {"OpFrobnicate", "unknown instruction OpFrobnicate"},
        {"0x99", "0x99 is no opcode"},
        {"OpSubOp 0x09", "is no sub-operation"},
        {"OpSubOp OpShowText", "is no sub-operation"},
        {"OpJump @nowhere", "no position @nowhere"},
        {"@a:\nOpJumpBack @b\n@b:", "out of this jump's reach"},
        {"label 256", "label needs one number"},
        {".byte 300", "does not fit .byte"},
        {"@a:\n@a:", "named twice"},
        {"label 1\nend\n.base 4", "before anything else"},
        {"OpGotoOffset 9, @x\n@x:\nend", "nowhere in the file"},
        {"label 1\nend\n.pad 2", "not below the bytes so far (3)"},
        {".pad 65536", ".pad needs one size"},
    };
    for (const Case& c : cases) {
        qscript::Result r = qscript::Assemble(std::string(c.source) + "\n");
        EXPECT_FALSE(r.ok) << c.source;
        EXPECT_NE(Errors(r).find(c.error), std::string::npos) << c.source << "\n" << Errors(r);
    }
}

TEST(QScript, PositionsBecomeTheOffsetsEachJumpCounts) {
    Bytes main(100, 0x0C);
    qscript::Options o;
    o.mainFile = &main;
    qscript::Result r = qscript::Assemble(
        "label 0x96\n"         // 0: FE 96
        "OpJump @x\n"          // 2: 6F, buffer offset 100 + 9 = 109
        "OpJumpAppended @x\n"  // 5: 5D, file offset 9
        "OpGoto 1\n"           // 8: 36 01
        "@x:\n"
        "OpJumpBack @x\n"          // 10: 2D, operand at 11: 11 - 10 = 1
        "label 0x07\n"             // 13: FE 07
        "OpGotoOffset 0x07, @y\n"  // 15: 37 07 d; the label's position is 115, @y at 18 -> 118: d = 3
        "@y:\n"
        "Op16GotoLabelOffset 0x07, @y\n"  // 18: 16 0B 07 03 00
        ,
        o);
    ASSERT_TRUE(r.ok) << Errors(r);
    Bytes expect = {0xFE, 0x96, 0x6F, 110,  0x00, 0x5D, 10,   0x00, 0x36, 0x01, 0x2D, 0x01,
                    0x00, 0xFE, 0x07, 0x37, 0x07, 3,    0x16, 0x0B, 0x07, 3,    0x00};
    EXPECT_EQ(r.bytes, expect);
    qscript::Result based = qscript::Assemble(".base 0x200\nlabel 1\n@here:\nOpJump @here\n");
    ASSERT_TRUE(based.ok) << Errors(based);
    EXPECT_EQ(based.bytes, (Bytes{0xFE, 0x01, 0x6F, 0x02, 0x02}));
}

// Two main files padded to one size keep a day script behind either at the offset it was made for.
TEST(QScript, PadFillsWithEndBytesUpToTheSize) {
    qscript::Result r = qscript::Assemble("label 1\nOpResetField\nend\n.pad 8\n");
    ASSERT_TRUE(r.ok) << Errors(r);
    EXPECT_EQ(r.bytes, (Bytes{0xFE, 0x01, 0x1C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    qscript::Result exact = qscript::Assemble("label 1\nend\n.pad 3\n");
    ASSERT_TRUE(exact.ok) << Errors(exact);
    EXPECT_EQ(exact.bytes.size(), 3u);
}

TEST(QScript, TheTextFormsOfEachOperandKind) {
    qscript::Result r = qscript::Assemble(
        "label 1 ; a comment\n"
        "OpLoadAnimRecord \"M;O\\\"J\\\\I\\x41\", 1, 2, 3, 4, 5, 6, 7, 3\n"
        "OpLayerMove -1, 0x7FFF\n"
        "OpTextRotate 0x101, 0x202\n"
        "0x92\n"
        "Op16TextBlink \"\", \"x\", 5\n"
        ".word 0x1234\n");
    ASSERT_TRUE(r.ok) << Errors(r);
    Bytes expect = {0xFE, 0x01, 0x72, 'M',  ';',  'O',  '"',  'J',  '\\', 'I', 'A',  0,
                    1,    0,    2,    0,    3,    0,    4,    0,    5,    0,   6,    0,
                    7,    0,    3,    0x7D, 0xFF, 0xFF, 0xFF, 0x7F, 0x2F, 2,   0x01, 0x01,
                    0x02, 0x02, 0x92, 0x16, 0x12, 0,    'x',  0,    5,    0,   0x34, 0x12};
    EXPECT_EQ(r.bytes, expect);
    std::string text = qscript::Disassemble(expect);
    EXPECT_NE(text.find("0x92\n"), std::string::npos) << text;  // a shared name is written as its number
    EXPECT_NE(text.find("Op16TextBlink \"\", \"x\", 0x0005"), std::string::npos) << text;
}

// What `qscript unused` prints for these files, and its exit status.
struct UnusedRun {
    int status = -1;
    std::vector<std::string> lines;
};

UnusedRun RunUnused(const std::vector<std::string>& files) {
    std::string command = std::string(VELUNOR_BIN_DIR) + "/qscript unused";
    for (const std::string& f : files) command += " '" + f + "'";
    command += " 2>/dev/null";
    UnusedRun r;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return r;
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
        std::string s = line;
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        r.lines.push_back(s);
    }
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

int NamedSubOps() {
    int n = 0;
    for (int i = 0; i < script::kSubOpCount; ++i) n += script::SubOpSignature(i) != nullptr;
    return n;
}

TEST(QScriptUnused, ListsWhatNoFileUsesAcrossAllTheFilesAndTheSubOpsOfOp16ByTheirOwnNumbers) {
    // A main file and a day file: three opcodes (one by a name another opcode shares) and two
    // sub-operations between them; the text bytes of a string operand are no instructions.
    const char* const sources[] = {
        "label 0x01\nOpShowText 0x0101\nOpLoadMessageFile \"\\x03\\x01\\x01\"\nend\n",
        "label 0x02\n0x92\nOp16TextBlink \"\", \"x\", 5\nOp16WaitAnimEnd\nend\n",
    };
    const fs::path dir = fs::temp_directory_path() / ("qscript-unused-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::string> files;
    for (const char* src : sources) {
        qscript::Result r = qscript::Assemble(src);
        ASSERT_TRUE(r.ok) << Errors(r);
        files.push_back((dir / ("F" + std::to_string(files.size()) + ".DAT")).string());
        std::ofstream(files.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(r.bytes.data()),
                   static_cast<std::streamsize>(r.bytes.size()));
    }
    const UnusedRun both = RunUnused(files);
    const UnusedRun first = RunUnused({files[0]});
    const std::string emptyFile = (dir / "EMPTY.DAT").string();
    std::ofstream(emptyFile, std::ios::binary).flush();
    const UnusedRun none = RunUnused({emptyFile});
    const UnusedRun noFiles = RunUnused({});
    const UnusedRun missing = RunUnused({(dir / "NOFILE.DAT").string()});
    fs::remove_all(dir);

    ASSERT_EQ(both.status, 0);
    const std::set<std::string> listed(both.lines.begin(), both.lines.end());
    for (const char* used : {"0x03 OpShowText", "0x02 OpLoadMessageFile", "0x16 0x12 Op16TextBlink",
                             "0x16 0x04 Op16WaitAnimEnd"})
        EXPECT_EQ(listed.count(used), 0u) << used;
    EXPECT_EQ(std::count_if(both.lines.begin(), both.lines.end(),
                            [](const std::string& l) { return l.rfind("0x92 ", 0) == 0; }),
              0);
    for (const char* unused : {"0x00 OpLoadLayer", "0x04 OpPlayMusic", "0x16 0x00 Op16ClearSlotsFromNow",
                               "0x16 0x03 Op16SetAnimScriptA"})
        EXPECT_EQ(listed.count(unused), 1u) << unused;
    // Op 0x16 is listed only through its sub-operations, never as a line of its own.
    for (const std::string& l : both.lines) EXPECT_NE(l.rfind("0x16 Op", 0), 0u) << l;
    // Every instruction of the set comes out once, in number order, but the four opcodes (0x16
    // among them) and the two sub-operations the files use.
    EXPECT_EQ(static_cast<int>(both.lines.size()), script::kOpcodeCount - 4 + NamedSubOps() - 2);
    EXPECT_EQ(listed.size(), both.lines.size());
    EXPECT_TRUE(std::is_sorted(both.lines.begin(), both.lines.end())) << "not in number order";

    // The day file's instructions are listed again when only the main file is read.
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.lines.size(), both.lines.size() + 3);
    EXPECT_EQ(std::count(first.lines.begin(), first.lines.end(), "0x16 0x12 Op16TextBlink"), 1);
    // An empty file: the whole set (op 0x16 as its sub-operations). No file at all is a usage error.
    ASSERT_EQ(none.status, 0);
    EXPECT_EQ(static_cast<int>(none.lines.size()), script::kOpcodeCount - 1 + NamedSubOps());
    EXPECT_EQ(noFiles.status, 2);
    // A file that cannot be read is an error, not an empty file.
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.lines.empty());
}

TEST(QScriptUnused, CountUsageSeesOnlyWhatDecodesAsAnInstruction) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<int> opcodes, subops;
    };
    const Case cases[] = {
        {"an empty file", {}, {}, {}},
        {"a label and the end", {0xFE, 0x03, 0xFF}, {}, {}},
        {"op 0x16 with no sub-operation byte", {0x16}, {}, {}},
        {"op 0x16 with a sub-operation byte the set lacks", {0x16, 0xFE}, {}, {}},
        {"a sub-operation", {0x16, 0x04}, {0x16}, {0x04}},
        {"an instruction cut short", {0x03, 0x01}, {}, {}},
        {"two instructions", {0x03, 0x01, 0x01, 0x04, 0x06}, {0x03, 0x04}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qscript::Usage u;
        qscript::CountUsage(c.bytes, &u);
        std::vector<int> ops, subs;
        for (int i = 0; i < script::kOpcodeCount; ++i)
            if (u.opcodes.test(static_cast<size_t>(i)))
                ops.push_back(i);
        for (int i = 0; i < script::kSubOpCount; ++i)
            if (u.subops.test(static_cast<size_t>(i)))
                subs.push_back(i);
        EXPECT_EQ(ops, c.opcodes);
        EXPECT_EQ(subs, c.subops);
    }
}

}  // namespace
