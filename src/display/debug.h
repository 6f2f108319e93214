// Debug output: formatted lines for the debugger channel, soft-check lines and the names of DirectX
// results. Every module reports through here; nothing of it is shown to the player.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/win32/win32.h"

// One argument of a debug line. Integers keep their full value here and are cut to the 32 or 16 bits
// their conversion asks for while formatting, as the Windows formatter reads them.
class DebugArg {
  public:
    enum class Kind { kInt, kUInt, kText, kPointer };

    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    DebugArg(T v) : kind_(Kind::kInt), int_(static_cast<int64_t>(v)) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_signed_v<T>, int> = 0>
    DebugArg(T v) : kind_(Kind::kUInt), int_(static_cast<int64_t>(static_cast<uint64_t>(v))) {}
    template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    DebugArg(T v) : DebugArg(static_cast<std::underlying_type_t<T>>(v)) {}
    DebugArg(const char* s) : kind_(Kind::kText), text_(s) {}
    DebugArg(char* s) : kind_(Kind::kText), text_(s) {}
    DebugArg(const std::string& s) : kind_(Kind::kText), text_(s.c_str()) {}
    DebugArg(std::nullptr_t) : kind_(Kind::kText) {}
    DebugArg(const void* p)
        : kind_(Kind::kPointer), int_(static_cast<int64_t>(reinterpret_cast<uintptr_t>(p))) {}

    Kind kind() const { return kind_; }
    // The value as the integer conversions see it (a text gives its address, as a pointer would).
    uint64_t Bits() const;
    const char* Text() const { return kind_ == Kind::kText ? text_ : nullptr; }

  private:
    Kind kind_;
    int64_t int_ = 0;
    const char* text_ = nullptr;
};

// The room of a debug line: the formatted text, CR LF and the terminator together.
constexpr size_t kDebugLineBytes = 1024;

// Formats by the Windows wvsprintfA rules (%c %d %i %u %x %X %s %p, the h and l size prefixes, the
// flags - # 0, width and precision; no floating point) into at most `limit` bytes. A conversion without
// an argument, or with one of the wrong kind, writes nothing; an unknown conversion writes its letter.
std::string FormatWvsprintf(std::string_view format, const DebugArg* args, size_t count, size_t limit);

// The line as DebugPrint sends it: formatted, cut to leave room for CR LF and the terminator, then CR LF.
std::string FormatDebugLine(std::string_view format, const DebugArg* args, size_t count);

void DebugPrintV(const char* format, const DebugArg* args, size_t count);
void DebugBoxV(const char* format, const DebugArg* args, size_t count);

// The format text and any text argument are CP950 bytes.
template <class... A>
void DebugPrint(const char* format, const A&... args) {
    const DebugArg list[] = {DebugArg(args)..., DebugArg(0)};
    DebugPrintV(format, list, sizeof...(A));
}

// The same line in a message box with no owner, caption "Message" and an OK button.
template <class... A>
void DebugBox(const char* format, const A&... args) {
    const DebugArg list[] = {DebugArg(args)..., DebugArg(0)};
    DebugBoxV(format, list, sizeof...(A));
}

// The line of a failed soft check: source file, line and message; the condition's text is kept for
// the caller's reading only. It never stops anything.
void DebugCheck(const char* condition, const char* message, const char* file, int line);

// Soft check: writes the check's line when `cond` does not hold and yields whether it held, so the
// caller goes on with its own failure path. `message` is CP950.
#define DEBUG_CHECK(cond, message) ((cond) ? true : (DebugCheck(#cond, (message), __FILE__, __LINE__), false))

// Result names: "Unknown Error" for a code the table does not hold.
const char* DDErrorName(HRESULT result);
const char* DSErrorName(HRESULT result);
const char* D3DErrorName(HRESULT result);
const char* D3DRMErrorName(HRESULT result);

void DDError(HRESULT result, const char* file, int line);
void DSError(HRESULT result, const char* file, int line);
void D3DError(HRESULT result, const char* file, int line);
void D3DRMError(HRESULT result, const char* file, int line);

// The name tables, for the table test.
struct ResultName {
    uint32_t value;
    const char* name;
};
extern const ResultName kDDErrorNames[];
extern const size_t kDDErrorNameCount;
extern const ResultName kDSErrorNames[];
extern const size_t kDSErrorNameCount;
extern const ResultName kD3DErrorNames[];
extern const size_t kD3DErrorNameCount;
extern const ResultName kD3DRMErrorNames[];
extern const size_t kD3DRMErrorNameCount;
