#include "platform/win32/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

namespace codepage {
namespace {

// Opening a converter reads and sets up its tables, far dearer than converting a debug line, so each
// direction's converter is opened once and kept; one lock lets the threads take turns with them.
struct Converter {
    const char* to;
    const char* from;
    iconv_t cd;
};

std::mutex g_ConvertersLock;

iconv_t OpenConverter(const char* to, const char* from) {
    // Never destroyed: a thread may still convert a line while the program exits.
    static auto* open = new std::vector<Converter>();
    for (const Converter& c : *open)
        if (std::string_view(c.to) == to && std::string_view(c.from) == from)
            return c.cd;
    iconv_t cd = iconv_open(to, from);
    if (cd != reinterpret_cast<iconv_t>(-1))
        open->push_back({to, from, cd});
    return cd;
}

bool AllAscii(std::string_view in) {
    for (char ch : in)
        if (static_cast<unsigned char>(ch) >= 0x80)
            return false;
    return true;
}

std::string Convert(const char* to, const char* from, std::string_view in) {
    std::lock_guard<std::mutex> lock(g_ConvertersLock);
    iconv_t cd = OpenConverter(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // Without the code page every text's byte count is wrong: say so once, loudly.
        static std::once_flag told;
        std::call_once(told, [&] {
            std::fprintf(stderr, "velunor: no %s to %s conversion on this system\n", from, to);
        });
        return std::string(in);
    }
    std::string out;
    out.reserve(in.size() * 2 + 4);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[256];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: one byte we cannot take; mark it and go on.
            out.push_back('?');
            ++src;
            --srcLeft;
        }
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state for the next text
    return out;
}

// One character's code, whole: a pair that iconv reads as two single bytes is not a character.
uint32_t ConvertOne(iconv_t cd, const uint8_t* bytes, size_t n) {
    char in[2] = {static_cast<char>(bytes[0]), n > 1 ? static_cast<char>(bytes[1]) : '\0'};
    unsigned char out[8] = {};
    char* src = in;
    size_t srcLeft = n;
    char* dst = reinterpret_cast<char*>(out);
    size_t dstLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1))
        return 0;
    if (srcLeft != 0 || sizeof out - dstLeft != 4)
        return 0;
    return out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
}

// Every character's code, decoded once per code page: the font asks for them one at a time, far too
// often to open a converter each time.
struct DecodeTable {
    bool available = false;
    uint32_t single[256] = {};
    std::vector<uint32_t> dbl = std::vector<uint32_t>(126 * 256, 0);  // (lead - 0x81) * 256 + trail
};

DecodeTable* MakeTable(const char* name, CodePage page) {
    auto* t = new DecodeTable();
    iconv_t cd = iconv_open("UTF-32LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return t;
    t->available = true;
    for (int b = 0; b < 0x100; ++b) {
        uint8_t byte = static_cast<uint8_t>(b);
        // Below 0x80 a byte is a character in both; above it only CP932's half-width katakana are.
        if (b < 0x80 || (page == CodePage::kCp932 && b >= 0xA1 && b <= 0xDF))
            t->single[b] = ConvertOne(cd, &byte, 1);
    }
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        if (!IsLeadByte(static_cast<uint8_t>(lead), page))
            continue;
        for (int trail = 0; trail < 256; ++trail) {
            if (!IsTrailByte(static_cast<uint8_t>(trail), page))
                continue;
            uint8_t pair[2] = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
            t->dbl[static_cast<size_t>(lead - 0x81) * 256 + trail] = ConvertOne(cd, pair, 2);
        }
    }
    iconv_close(cd);
    return t;
}

const DecodeTable& Table(CodePage page) {
    if (page == CodePage::kCp932) {
        static const DecodeTable* table = MakeTable("CP932", page);
        return *table;
    }
    static const DecodeTable* table = MakeTable("CP950", page);
    return *table;
}

}  // namespace

uint32_t DecodeSingle(uint8_t byte, CodePage cp) {
    return Table(cp).single[byte];
}

uint32_t DecodeDouble(uint8_t lead, uint8_t trail, CodePage cp) {
    if (!IsLeadByte(lead, cp) || !IsTrailByte(trail, cp))
        return 0;
    return Table(cp).dbl[static_cast<size_t>(lead - 0x81) * 256 + trail];
}

bool Available(CodePage cp) {
    return Table(cp).available;
}

// The code page's single bytes are ASCII, so a text of ASCII alone reads the same in both.
std::string Utf8ToCp950(std::string_view utf8) {
    return AllAscii(utf8) ? std::string(utf8) : Convert("CP950", "UTF-8", utf8);
}
std::string Cp950ToUtf8(std::string_view cp950) {
    return AllAscii(cp950) ? std::string(cp950) : Convert("UTF-8", "CP950", cp950);
}
std::string Utf8ToCp932(std::string_view utf8) {
    return Convert("CP932", "UTF-8", utf8);
}

}  // namespace codepage
