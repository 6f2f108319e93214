// The code-page service: the system's texts are CP950 (Big5) bytes; sources and the host speak UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace codepage {

// Invalid or unmapped input becomes '?', so a converted text never loses its place.
std::string Utf8ToCp950(std::string_view utf8);
std::string Cp950ToUtf8(std::string_view cp950);
// The few texts the system keeps in Shift-JIS bytes.
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace codepage
