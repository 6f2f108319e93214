// opasm: the opening script's assembler, over the opening's opcode table.
//   opasm SOURCE.ops OUT.DAT
// Source form, one item a line, ";" starts a comment:
//   @here:                        names this position (the jumps take it as their offset)
//   OpeningOpShowText 0x0101      an instruction by name, operands separated by commas
//   OpJumpAppended @here          offsets may be given as a position
//   OpLoadListFile "A.LST"        strings in double quotes
//   .byte 1, 2                    raw bytes
//   end                           the end byte (FF)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "script/opening_signatures.h"

namespace {

// A jump operand written as a position, recorded while its two placeholder bytes go out: at is the
// index of those bytes in the output, name the position without its "@", and line the source line
// used in the error message when the position never appears.
struct Fixup {
    size_t at;
    std::string name;
    int line;
};

// Strips spaces, tabs and carriage returns from both ends; a string of nothing else gives an empty
// string.
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// std::stol with base 0 takes decimal, 0x hex and leading-0 octal. The value counts only when
// every character was consumed, so "12x" fails; text with no number, or one out of range, fails
// through the caught exception.
bool ParseNumber(const std::string& t, long* out) {
    try {
        size_t used = 0;
        *out = std::stol(t, &used, 0);
        return used == t.size();
    } catch (...) {
        return false;
    }
}

// Splits on commas outside double quotes.
std::vector<std::string> SplitOperands(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (char c : s) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            out.push_back(Trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Empty text gives no operands, but once a comma has been seen the last piece is kept even
    // when empty, so "1," yields two operands and the operand-count check then rejects the line.
    if (!Trim(cur).empty() || !out.empty())
        out.push_back(Trim(cur));
    return out;
}

}  // namespace

// A single pass over the source: each line appends its bytes to out and each "@name:" records
// out's size at that point. Jumps that name a position get a fixup, patched after the last line,
// so they may point forward. Every error is reported and counted, and nothing is written if any
// occurred.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: opasm SOURCE OUT\n");
        return 2;
    }
    const std::string base = std::filesystem::path(argv[1]).filename().string();
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "opasm: cannot read %s\n", base.c_str());
        return 1;
    }
    std::vector<uint8_t> out;
    std::map<std::string, size_t> positions;
    std::vector<Fixup> fixups;
    int errors = 0;
    auto fail = [&](int line, const std::string& why) {
        std::fprintf(stderr, "%s: line %d: %s\n", base.c_str(), line, why.c_str());
        ++errors;
    };
    std::string raw;
    for (int line = 1; std::getline(in, raw); ++line) {
        std::string text;
        // A ";" inside double quotes belongs to a string operand, so only one outside quotes
        // starts a comment.
        bool quoted = false;
        for (char c : raw) {
            if (c == '"')
                quoted = !quoted;
            if (c == ';' && !quoted)
                break;
            text += c;
        }
        text = Trim(text);
        if (text.empty())
            continue;
        if (text[0] == '@' && text.back() == ':') {
            const std::string name = text.substr(1, text.size() - 2);
            // A name seen twice is an error, and emplace keeps the first offset.
            if (!positions.emplace(name, out.size()).second)
                fail(line, "position @" + name + " named twice");
            continue;
        }
        if (text == "end") {
            out.push_back(opening::kEndByte);
            continue;
        }
        const size_t space = text.find_first_of(" \t");
        const std::string head = text.substr(0, space);
        const std::vector<std::string> ops =
            SplitOperands(space == std::string::npos ? std::string() : text.substr(space + 1));
        if (head == ".byte") {
            for (const std::string& o : ops) {
                long v = 0;
                if (!ParseNumber(o, &v) || v < 0 || v > 255)
                    fail(line, "bad byte " + o);
                out.push_back(static_cast<uint8_t>(v));
            }
            continue;
        }
        const int op = opening::FindOpcode(head);
        if (op < 0) {
            fail(line, "no opening instruction is called " + head);
            continue;
        }
        // Each layout character stands for one operand: 'z' a NUL-terminated string, 'w', 's' and
        // 'P' two-byte words written low byte first, 'v' a byte 0-7, and any other character a
        // byte 0-255.
        const std::string layout = opening::kOpcodes[op].operands;
        if (ops.size() != layout.size()) {
            fail(line, head + " takes " + std::to_string(layout.size()) + " operands");
            continue;
        }
        // The opcode byte is the instruction's index in kOpcodes.
        out.push_back(static_cast<uint8_t>(op));
        for (size_t k = 0; k < layout.size(); ++k) {
            const std::string& o = ops[k];
            const char kind = layout[k];
            if (kind == 'z') {
                if (o.size() < 2 || o.front() != '"' || o.back() != '"') {
                    fail(line, "a string in double quotes expected");
                    continue;
                }
                out.insert(out.end(), o.begin() + 1, o.end() - 1);
                out.push_back(0);
                continue;
            }
            const bool word = kind == 'w' || kind == 's' || kind == 'P';
            // A 'P' operand written "@name" leaves two zero bytes, which the fixup loop fills with
            // that position's offset in out.
            if (kind == 'P' && !o.empty() && o[0] == '@') {
                fixups.push_back({out.size(), o.substr(1), line});
                out.push_back(0);
                out.push_back(0);
                continue;
            }
            long v = 0;
            const long lo = kind == 's' ? -32768 : 0;
            // Worked example: for 's' the range is -32768 to 32767 and the bytes are v & 0xFF then
            // (v >> 8) & 0xFF, so -2 is written as FE FF.
            const long hi = kind == 'v' ? 7 : word ? (kind == 's' ? 32767 : 65535) : 255;
            if (!ParseNumber(o, &v) || v < lo || v > hi) {
                fail(line, "operand " + o + " outside " + std::to_string(lo) + "-" + std::to_string(hi));
                continue;
            }
            out.push_back(static_cast<uint8_t>(v & 0xFF));
            if (word)
                out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
    }
    // Runs after every line has been read, so a jump may name a position defined further down. The
    // offset is written low byte first.
    for (const Fixup& f : fixups) {
        auto it = positions.find(f.name);
        if (it == positions.end()) {
            fail(f.line, "no position @" + f.name);
            continue;
        }
        out[f.at] = static_cast<uint8_t>(it->second & 0xFF);
        out[f.at + 1] = static_cast<uint8_t>((it->second >> 8) & 0xFF);
    }
    // The last byte must be the end byte, so a script that finishes on a label, data or an
    // instruction fails.
    if (out.empty() || out.back() != opening::kEndByte)
        fail(0, "the script must end with its end byte");
    if (errors)
        return 1;
    // Reached only with no errors; the exit status is 1 if the write fails.
    std::ofstream f(argv[2], std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return f ? 0 : 1;
}
