#include "platform/win32/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace codepage {
namespace {

std::string Convert(const char* to, const char* from, std::string_view in) {
    iconv_t cd = iconv_open(to, from);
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
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv_close(cd);
    return out;
}

}  // namespace

std::string Utf8ToCp950(std::string_view utf8) {
    return Convert("CP950", "UTF-8", utf8);
}
std::string Cp950ToUtf8(std::string_view cp950) {
    return Convert("UTF-8", "CP950", cp950);
}
std::string Utf8ToCp932(std::string_view utf8) {
    return Convert("CP932", "UTF-8", utf8);
}

}  // namespace codepage
