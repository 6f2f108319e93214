/*
 * Formats debug lines by the wvsprintfA rules, sends them to an attached debugger, and turns
 * DirectX results into names. FormatWvsprintf walks the format once. It copies plain runs, parses
 * each conversion's flags, width, precision and size into a Conversion, and hands numbers to
 * PutNumber and every field to PutField. All writes go through one LineOut, which drops whatever
 * would pass the limit. FormatDebugLine sets that limit so CR LF and the terminator still fit, and
 * the error helpers look a code up in a table before printing it with file and line.
 */
#include "display/debug.h"

#include <algorithm>

// A text gives its address. Any other kind gives int_ read as unsigned, so a kInt of -1 comes out
// as all ones, and PutNumber then cuts that to 32 or 16 bits.
uint64_t DebugArg::Bits() const {
    if (kind_ == Kind::kText)
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text_));
    return static_cast<uint64_t>(int_);
}

namespace {

// Appends only while there is room, so no width or string can push a line past its buffer.
class LineOut {
  public:
    // Room for a usual line and the CR LF that FormatDebugLine adds, so a line takes one block.
    explicit LineOut(size_t limit) : limit_(limit) { text_.reserve(std::min<size_t>(limit, 126) + 2); }
    // Once the line has reached limit_, further characters are dropped without notice.
    void Put(char c) {
        if (text_.size() < limit_)
            text_.push_back(c);
    }
    void Put(std::string_view s) {
        // This cannot underflow, because every Put and Pad keeps size at or below limit_. Example:
        // with limit 10, size 8 and s "abcd", room is 2 and only "ab" is kept.
        size_t room = limit_ - text_.size();
        text_.append(s.substr(0, std::min(room, s.size())));
    }
    void Pad(char c, size_t n) {
        size_t room = limit_ - text_.size();
        text_.append(std::min(room, n), c);
    }
    // The main loop in FormatWvsprintf stops reading the format as soon as this holds.
    bool Full() const { return text_.size() >= limit_; }
    // Moves the text out and leaves the LineOut empty, so it is called once, at the end.
    std::string Take() { return std::move(text_); }

  private:
    size_t limit_;
    std::string text_;
};

// The fields are parsed between '%' and the type letter. The defaults give a right-aligned field
// with no precision and 32-bit integers.
struct Conversion {
    bool left = false;
    bool alternate = false;
    bool zero = false;
    size_t width = 0;
    bool hasPrecision = false;
    size_t precision = 0;
    char size = 0;  // 'h', 'l' or 0
};

// Width and precision beyond any line's room mean the same as the room itself.
size_t ReadCount(std::string_view f, size_t& i) {
    // Digits keep being consumed, but n stops growing once it reaches 16 lines' worth. A width
    // such as 99999999999 therefore ends near that cap instead of overflowing size_t.
    size_t n = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        if (n < kDebugLineBytes * 16)
            n = n * 10 + static_cast<size_t>(f[i] - '0');
        ++i;
    }
    return n;
}

void PutField(LineOut& out, const Conversion& conv, std::string_view prefix, std::string_view body,
              bool numeric) {
    // pad is zero when the prefix and body already reach the width.
    size_t len = prefix.size() + body.size();
    size_t pad = conv.width > len ? conv.width - len : 0;
    // There are three layouts: spaces after a left-justified field, zeros between sign and digits
    // for numbers (width 6 on -42 gives "-00042", never "000-42"), or spaces before.
    if (conv.left) {
        out.Put(prefix);
        out.Put(body);
        out.Pad(' ', pad);
    } else if (conv.zero && numeric) {
        out.Put(prefix);
        out.Pad('0', pad);
        out.Put(body);
    } else {
        out.Pad(' ', pad);
        out.Put(prefix);
        out.Put(body);
    }
}

// Works on a copy of the conversion, so that clearing zero for an explicit precision does not
// touch the caller's.
void PutNumber(LineOut& out, const Conversion& convIn, char type, const DebugArg& arg) {
    Conversion conv = convIn;
    uint64_t bits = arg.Bits();
    bool negative = false;
    uint64_t magnitude = 0;
    if (type == 'd' || type == 'i') {
        // Sign-extends from 16 or 32 bits. Negating the int64 cannot overflow, since the value
        // fits in 32 bits. Example: bits 0xFFFFFFFF with %d give -1, negative, magnitude 1.
        int64_t v = conv.size == 'h' ? static_cast<int16_t>(bits) : static_cast<int32_t>(bits);
        negative = v < 0;
        magnitude = negative ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
    } else if (type == 'p') {
        // %p keeps all 64 bits, while every other unsigned conversion is cut to 16 or 32.
        magnitude = bits;
    } else {
        magnitude = conv.size == 'h' ? static_cast<uint16_t>(bits) : static_cast<uint32_t>(bits);
    }
    bool isZero = magnitude == 0;
    int base = (type == 'x' || type == 'X' || type == 'p') ? 16 : 10;
    // Only 'x' uses lower case. Decimal conversions read just the first ten entries, so the table
    // choice does not matter for them.
    const char* digitsOf = type == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
    // Twenty decimal or sixteen hex digits cover any 64-bit magnitude, so 24 is enough.
    char digits[24];
    size_t n = 0;
    // This is a do-while, so zero still yields the single digit "0".
    do {
        digits[n++] = digitsOf[magnitude % static_cast<uint64_t>(base)];
        magnitude /= static_cast<uint64_t>(base);
    } while (magnitude != 0);
    std::string body;
    // A missing precision or a precision of 0 both mean at least one digit, so "%.0d" of 0 prints
    // "0".
    size_t precision = conv.hasPrecision && conv.precision > 0 ? conv.precision : 1;
    // %p always shows two hex digits per pointer byte, for example 16 digits with 8-byte pointers.
    if (type == 'p')
        precision = sizeof(void*) * 2;
    if (precision > n)
        body.append(std::min(precision, kDebugLineBytes) - n, '0');
    while (n > 0) body.push_back(digits[--n]);
    std::string prefix;
    if (negative)
        prefix = "-";
    // The only sign is '-' from %d or %i, so this never meets a negative value; a zero value gets
    // no 0x.
    if (conv.alternate && (type == 'x' || type == 'X') && !isZero)
        prefix = type == 'x' ? "0x" : "0X";
    // An explicit precision turns zero padding off, as for printf.
    if (conv.hasPrecision)
        conv.zero = false;
    PutField(out, conv, prefix, body, true);
}

}  // namespace

std::string FormatWvsprintf(std::string_view f, const DebugArg* args, size_t count, size_t limit) {
    LineOut out(limit);
    size_t next = 0;
    size_t i = 0;
    // next counts every conversion that takes an argument, even one with no argument left, so
    // later conversions never shift onto the wrong argument.
    while (i < f.size() && !out.Full()) {
        // The text up to the next conversion in one piece.
        const size_t to = std::min(f.find('%', i), f.size());
        if (to > i) {
            out.Put(f.substr(i, to - i));
            i = to;
            continue;
        }
        ++i;
        // A lone '%' at the very end writes nothing.
        if (i >= f.size())
            break;
        Conversion conv;
        // The flags may come in any order and may repeat.
        for (; i < f.size(); ++i) {
            if (f[i] == '-')
                conv.left = true;
            else if (f[i] == '#')
                conv.alternate = true;
            else if (f[i] == '0')
                conv.zero = true;
            else
                break;
        }
        conv.width = ReadCount(f, i);
        if (i < f.size() && f[i] == '.') {
            ++i;
            conv.hasPrecision = true;
            conv.precision = ReadCount(f, i);
        }
        if (i < f.size() && (f[i] == 'h' || f[i] == 'l' || f[i] == 'w')) {
            // 'w' is taken as 'l': 32-bit numbers, and no change for strings.
            conv.size = f[i] == 'h' ? 'h' : 'l';
            ++i;
        }
        // A conversion cut off by the end of the format writes nothing.
        if (i >= f.size())
            break;
        char type = f[i++];
        const DebugArg* arg = nullptr;
        bool takesArg = std::string_view("cCdiuxXsSp").find(type) != std::string_view::npos;
        // An unknown letter is written as itself, so "%%" gives "%".
        if (!takesArg) {
            out.Put(type);
            continue;
        }
        if (next < count)
            arg = &args[next];
        ++next;
        // A missing argument writes nothing but has already used up its place.
        if (!arg)
            continue;
        switch (type) {
            case 'c':
            case 'C': {
                if (arg->kind() == DebugArg::Kind::kText)
                    break;
                // A NUL character would end the line early: it is left out.
                char ch = static_cast<char>(arg->Bits() & 0xFF);
                std::string_view body = ch ? std::string_view(&ch, 1) : std::string_view();
                PutField(out, conv, {}, body, false);
                break;
            }
            case 's':
            case 'S': {
                if (arg->kind() != DebugArg::Kind::kText)
                    break;
                // A null text prints "(null)". substr accepts a precision longer than the text.
                std::string_view body = arg->Text() ? std::string_view(arg->Text()) : "(null)";
                if (conv.hasPrecision)
                    body = body.substr(0, conv.precision);
                PutField(out, conv, {}, body, false);
                break;
            }
            default:
                // A text given to a number conversion writes nothing.
                if (arg->kind() == DebugArg::Kind::kText)
                    break;
                PutNumber(out, conv, type, *arg);
                break;
        }
    }
    return out.Take();
}

std::string FormatDebugLine(std::string_view format, const DebugArg* args, size_t count) {
    // Two bytes for CR LF and one for the terminator.
    std::string line = FormatWvsprintf(format, args, count, kDebugLineBytes - 3);
    line += "\r\n";
    return line;
}

void DebugPrintV(const char* format, const DebugArg* args, size_t count) {
    // A line no one takes is not formatted: in a quiet run the refused draws' lines were a tenth of the
    // time.
    if (!IsDebuggerPresent())
        return;
    // A null format becomes empty, which gives a line of just CR LF.
    std::string line = FormatDebugLine(format ? format : "", args, count);
    OutputDebugStringA(line.c_str());
}

void DebugCheck(const char* /*condition*/, const char* message, const char* file, int line) {
    // Tabs separate file, line and message; the condition text is not printed.
    DebugPrint("%s\t%d\t:\t%s", file, line, message);
}

namespace {

// A linear search where the first match wins. The code is compared as unsigned 32 bits, so
// negative HRESULTs match values the tables hold as uint32_t.
const char* FindName(const ResultName* table, size_t count, HRESULT result) {
    uint32_t v = static_cast<uint32_t>(result);
    for (size_t i = 0; i < count; ++i)
        if (table[i].value == v)
            return table[i].name;
    return "Unknown Error";
}

}  // namespace

// The four name lookups differ only in the table they search.
const char* DDErrorName(HRESULT r) {
    return FindName(kDDErrorNames, kDDErrorNameCount, r);
}
const char* DSErrorName(HRESULT r) {
    return FindName(kDSErrorNames, kDSErrorNameCount, r);
}
const char* D3DErrorName(HRESULT r) {
    return FindName(kD3DErrorNames, kD3DErrorNameCount, r);
}
const char* D3DRMErrorName(HRESULT r) {
    return FindName(kD3DRMErrorNames, kD3DRMErrorNameCount, r);
}

void DDError(HRESULT r, const char* file, int line) {
    // The "\n" in the format stays inside the one line, which still ends in CR LF.
    DebugPrint("DirectDraw Error %s\nin file %s at line %d", DDErrorName(r), file, line);
}
void DSError(HRESULT r, const char* file, int line) {
    DebugPrint("DirectSound Error %s\nin file %s at line %d", DSErrorName(r), file, line);
}
void D3DError(HRESULT r, const char* file, int line) {
    DebugPrint("Direct3D Error %s\nin file %s at line %d", D3DErrorName(r), file, line);
}
void D3DRMError(HRESULT r, const char* file, int line) {
    DebugPrint("Direct3D-RM Error : %s\nin file %s at line %d", D3DRMErrorName(r), file, line);
}
