// qscript: the event-script assembler and disassembler.
//   qscript asm SOURCE.qs OUT.DAT [--main MAIN.DAT]   assemble (checks included); --main for a file
//                                                    appended behind that main file
//   qscript dis FILE.DAT [OUT.qs]                    disassemble (to standard output without OUT)
//   qscript roundtrip FILE.DAT                       disassemble and assemble again: the same bytes?
//   qscript unused FILE.DAT...                       the opcodes and sub-operations none of the files
//                                                    uses, a line each by number and name
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "qscript.h"

namespace {

// Reads the whole file as raw bytes into out; returns false only when the file cannot be opened.
bool ReadAll(const char* path, std::string* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    out->assign(std::istreambuf_iterator<char>(f), {});
    return true;
}

// Replaces any existing file; success is the stream's state after the write.
bool WriteAll(const char* path, const void* data, size_t n) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
    return static_cast<bool>(f);
}

// The file name without its folders, as every message shows it.
std::string Base(const char* path) {
    return std::filesystem::path(path).filename().string();
}

int Usage() {
    std::fprintf(stderr,
                 "usage: qscript asm SOURCE OUT [--main MAIN]\n"
                 "       qscript dis FILE [OUT]\n"
                 "       qscript roundtrip FILE\n"
                 "       qscript unused FILE...\n");
    return 2;
}

}  // namespace

// The asm and unused modes check their own arguments. dis and roundtrip share the read and the
// disassembly below, so an unknown mode still reads argv[2] before Usage is returned.
int main(int argc, char** argv) {
    if (argc < 3)
        return Usage();
    std::string mode = argv[1];
    if (mode == "asm") {
        // Accepts exactly "asm SOURCE OUT" or "asm SOURCE OUT --main MAIN"; any other count or
        // flag prints the usage.
        if (argc != 4 && !(argc == 6 && std::strcmp(argv[4], "--main") == 0))
            return Usage();
        std::string source, main;
        if (!ReadAll(argv[2], &source)) {
            std::fprintf(stderr, "qscript: cannot read %s\n", Base(argv[2]).c_str());
            return 1;
        }
        qscript::Bytes mainBytes;
        qscript::Options options;
        if (argc == 6) {
            if (!ReadAll(argv[5], &main)) {
                std::fprintf(stderr, "qscript: cannot read %s\n", Base(argv[5]).c_str());
                return 1;
            }
            mainBytes.assign(main.begin(), main.end());
            // options holds a pointer to mainBytes, which stays alive until Assemble has returned.
            // The assembler takes the main file's size as the offset this file is appended at.
            options.mainFile = &mainBytes;
        }
        qscript::Result r = qscript::Assemble(source, options);
        // Assemble reports ok only when its error list is empty, so any printed error is followed
        // by exit status 1.
        for (const std::string& e : r.errors)
            std::fprintf(stderr, "%s: %s\n", Base(argv[2]).c_str(), e.c_str());
        if (!r.ok)
            return 1;
        if (!WriteAll(argv[3], r.bytes.data(), r.bytes.size())) {
            std::fprintf(stderr, "qscript: cannot write %s\n", Base(argv[3]).c_str());
            return 1;
        }
        return 0;
    }
    if (mode == "unused") {
        qscript::Usage usage;
        for (int i = 2; i < argc; ++i) {
            std::string data;
            if (!ReadAll(argv[i], &data)) {
                std::fprintf(stderr, "qscript: cannot read %s\n", Base(argv[i]).c_str());
                return 1;
            }
            // Usage accumulates across all the files, so an instruction is listed as unused only
            // when no file contains it.
            qscript::CountUsage(qscript::Bytes(data.begin(), data.end()), &usage);
        }
        for (const std::string& line : qscript::UnusedInstructions(usage)) std::printf("%s\n", line.c_str());
        return 0;
    }
    std::string data;
    if (!ReadAll(argv[2], &data)) {
        std::fprintf(stderr, "qscript: cannot read %s\n", Base(argv[2]).c_str());
        return 1;
    }
    qscript::Bytes bytes(data.begin(), data.end());
    std::string text = qscript::Disassemble(bytes);
    if (mode == "dis") {
        if (argc == 4)
            return WriteAll(argv[3], text.data(), text.size()) ? 0 : 1;
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (mode == "roundtrip") {
        qscript::Options options;
        // Checks are off so that bytes the checks would reject, such as a shadowed label, can
        // still round-trip. Success needs a clean assembly and identical bytes.
        options.checks = false;
        qscript::Result r = qscript::Assemble(text, options);
        if (!r.ok || r.bytes != bytes) {
            std::fprintf(stderr, "qscript: %s does not come back byte for byte\n", Base(argv[2]).c_str());
            return 1;
        }
        return 0;
    }
    return Usage();
}
