// The code-page service: the system's texts are CP950 (Big5) bytes; sources and the host speak UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace codepage {

// The code pages the system's bytes come in: CP950 (Big5) for its texts, CP932 (Shift-JIS) for the few
// it keeps in Japanese.
enum class CodePage { kCp950, kCp932 };

// A byte that starts a double-byte character; the byte after it belongs to the same character.
constexpr bool IsLeadByte(uint8_t b, CodePage cp = CodePage::kCp950) {
    if (cp == CodePage::kCp932)
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    return b >= 0x81 && b <= 0xFE;
}
// A byte that can end a double-byte character.
constexpr bool IsTrailByte(uint8_t b, CodePage cp = CodePage::kCp950) {
    if (cp == CodePage::kCp932)
        return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
    return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
}

// How many bytes of `text`, at most `limit`, can be kept without cutting a double-byte character in
// half: a lead byte counts two, whatever follows it, and one without room for its pair is dropped.
constexpr size_t WholeCharacterPrefix(std::string_view text, size_t limit) {
    const size_t n = text.size() < limit ? text.size() : limit;
    size_t i = 0;
    while (i < n) {
        const size_t w = IsLeadByte(static_cast<uint8_t>(text[i])) ? 2 : 1;
        if (i + w > n)
            break;
        i += w;
    }
    return i;
}

// Invalid or unmapped input becomes '?', so a converted text never loses its place.
std::string Utf8ToCp950(std::string_view utf8);
std::string Cp950ToUtf8(std::string_view cp950);
// The few texts the system keeps in Shift-JIS bytes.
std::string Utf8ToCp932(std::string_view utf8);

// The Unicode value of one character: a single byte (below 0x80; in CP932 also a half-width katakana
// from 0xA1 to 0xDF), or a lead and a trail byte. 0 when the bytes are not exactly one character, or
// when there is no converter for the code page on this system (Available() says which).
uint32_t DecodeSingle(uint8_t byte, CodePage cp = CodePage::kCp950);
uint32_t DecodeDouble(uint8_t lead, uint8_t trail, CodePage cp = CodePage::kCp950);
bool Available(CodePage cp = CodePage::kCp950);

}  // namespace codepage
