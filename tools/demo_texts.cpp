// demo_texts msg SOURCE OUT: a message file from its UTF-8 source: the text converted to CP950 and
//   every line ended with CR LF (the file's own line ends, whichever they are, become CR LF).
// demo_texts schedule SOURCE OUT: the 3,136-byte schedule from a text table, one entry a line:
//   ROW COLUMN SLOTS STATE LOCK HANDLER
//   SLOTS are half-hour slots 1-24 as a list of ranges ("5-10,17"), STATE and LOCK bytes, HANDLER the
//   event handler's number; "#" starts a comment. Entries not named stay zero.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/codepage.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "demo_texts: %s\n", what.c_str());
    std::exit(1);
}

std::string ReadAll(const char* path) {
    std::ifstream f(path, std::ios::binary);
    if (!f)
        Fail(std::string("cannot read ") + path);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteAll(const char* path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f)
        Fail(std::string("cannot write ") + path);
}

std::string Message(const std::string& utf8) {
    std::string out, line;
    for (char c : utf8) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            out += codepage::Utf8ToCp950(line) + "\r\n";
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        out += codepage::Utf8ToCp950(line) + "\r\n";
    return out;
}

uint32_t Slots(const std::string& list, int lineNo) {
    uint32_t mask = 0;
    std::stringstream ss(list);
    std::string part;
    while (std::getline(ss, part, ',')) {
        int a = 0, b = 0;
        if (std::sscanf(part.c_str(), "%d-%d", &a, &b) != 2)
            b = a = std::atoi(part.c_str());
        if (a < 1 || b > 24 || a > b)
            Fail("line " + std::to_string(lineNo) + ": slots are 1-24");
        for (int k = a; k <= b; ++k) mask |= 1u << (k - 1);
    }
    return mask;
}

std::string Schedule(const std::string& text) {
    std::string table(3136, '\0');
    std::stringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        std::stringstream ls(line);
        std::vector<std::string> f;
        for (std::string w; ls >> w;) f.push_back(w);
        if (f.empty())
            continue;
        auto num = [](const std::string& w) { return static_cast<int>(std::strtol(w.c_str(), nullptr, 0)); };
        int row = num(f[0]), col = f.size() > 1 ? num(f[1]) : -1;
        std::string slots = f.size() > 2 ? f[2] : "";
        int state = f.size() > 3 ? num(f[3]) : -1, lock = f.size() > 4 ? num(f[4]) : -1;
        int handler = f.size() > 5 ? num(f[5]) : -1;
        if (f.size() != 6 || row < 0 || row > 31 || col < 0 || col > 13 || state < 0 || state > 255 ||
            lock < 0 || lock > 255 || handler < 0 || handler > 0xFFFF)
            Fail("line " + std::to_string(lineNo) + ": ROW COLUMN SLOTS STATE LOCK HANDLER");
        uint32_t mask = Slots(slots, lineNo);
        size_t at = static_cast<size_t>(98 * row + 7 * col);
        table[at + 0] = static_cast<char>(mask);
        table[at + 1] = static_cast<char>(mask >> 8);
        table[at + 2] = static_cast<char>(mask >> 16);
        table[at + 3] = static_cast<char>(state);
        table[at + 4] = static_cast<char>(lock);
        table[at + 5] = static_cast<char>(handler);
        table[at + 6] = static_cast<char>(handler >> 8);
    }
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        Fail("usage: demo_texts msg|schedule SOURCE OUT");
    std::string mode = argv[1];
    std::string source = ReadAll(argv[2]);
    if (mode == "msg")
        WriteAll(argv[3], Message(source));
    else if (mode == "schedule")
        WriteAll(argv[3], Schedule(source));
    else
        Fail("usage: demo_texts msg|schedule SOURCE OUT");
    return 0;
}
