// The code-page service: the system's texts are CP950 (Big5) bytes; sources and the host speak UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace codepage {

// A byte that starts a double-byte character; the byte after it belongs to the same character.
constexpr bool IsLeadByte(uint8_t b) {
    return b >= 0x81 && b <= 0xFE;
}
// A byte that can end a double-byte character.
constexpr bool IsTrailByte(uint8_t b) {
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

// The Unicode value of one character: a single byte below 0x80, or a lead and a trail byte. 0 when
// the bytes are not exactly one character, or when there is no CP950 converter on this system
// (Available() says which).
uint32_t DecodeSingle(uint8_t byte);
uint32_t DecodeDouble(uint8_t lead, uint8_t trail);
bool Available();

}  // namespace codepage
