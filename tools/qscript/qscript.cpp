/*
 * Assembles event-script text into bytes and disassembles bytes back into text, both guided by the
 * signatures' operand layouts. The Assembler works in passes over one Item per source line. Parse
 * fixes every item's offset and size and records the positions. Emit writes the instruction bytes
 * and resolves jump offsets. ResolveLabelDeltas then patches distances measured from the first
 * matching label pair in the main file plus this file. With checks on, Check looks for code that
 * falls into labels and for shadowed labels. Any error clears the output. The Disassembler turns
 * each byte run into a text line and can record which opcodes and sub-operations appear.
 */
#include "qscript.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>

#include "script/script_signatures.h"

namespace qscript {

namespace {

using script::Flow;
using script::Signature;

// Check uses the kind to follow whether execution can fall from one item into the next.
enum class Kind { kLabel, kEnd, kPosition, kData, kInstruction };

// One source line's output. Parse gives bytes its final size, so every later offset is known
// before Emit writes the values.
struct Item {
    int line = 0;
    Kind kind = Kind::kData;
    // The offset counts from this file's first byte; base_ is added only where the combined script
    // matters.
    uint32_t offset = 0;  // in the file
    Bytes bytes;          // everything but what pass 2 fills in
    std::string name;     // a position's name
    int label = -1;       // a marker's label
    int opcode = -1;
    int subop = -1;
    const Signature* signature = nullptr;
    std::vector<std::string> operands;
};

// Trims characters that std::isspace accepts from both ends.
std::string Trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

// The text before a ";" that is not inside a string.
std::string_view StripComment(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // A backslash inside a string skips the next character, so \" does not end the string and
        // the ";" after it may still be part of that string.
        if (quoted && line[i] == '\\') {
            ++i;
        } else if (line[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && line[i] == ';') {
            return line.substr(0, i);
        }
    }
    return line;
}

// Splits at commas outside double quotes and keeps backslash escapes as written, for ParseString.
// ok turns false for an unclosed quote or any empty operand, so "1,,2" and "1," are both refused,
// while empty text gives no operands.
std::vector<std::string> SplitOperands(std::string_view s, bool* ok) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    *ok = true;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quoted && c == '\\' && i + 1 < s.size()) {
            cur += c;
            cur += s[++i];
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            out.push_back(Trim(cur));
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (quoted)
        *ok = false;
    std::string last = Trim(cur);
    if (!last.empty() || !out.empty())
        out.push_back(last);
    for (const std::string& o : out)
        if (o.empty())
            *ok = false;
    return out;
}

// Takes an optional sign, then decimal or 0x hex. A second sign is refused and the magnitude must
// fit 32 bits: "-0x10" gives -16, while "0x100000000" and "12a" give nullopt.
std::optional<int64_t> ParseNumber(std::string_view t) {
    bool negative = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    if (t.empty() || t[0] == '-' || t[0] == '+')
        return std::nullopt;
    int64_t v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, base);
    if (ec != std::errc() || end != t.data() + t.size() || v > 0xFFFFFFFFll)
        return std::nullopt;
    return negative ? -v : v;
}

std::optional<Bytes> ParseString(std::string_view t) {
    if (t.size() < 2 || t.front() != '"' || t.back() != '"')
        return std::nullopt;
    Bytes out;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        char c = t[i];
        if (c == '"')
            return std::nullopt;
        if (c != '\\') {
            out.push_back(static_cast<uint8_t>(c));
            continue;
        }
        if (i + 2 >= t.size())
            return std::nullopt;  // the escape would take the closing quote
        char e = t[++i];
        if (e == '"' || e == '\\') {
            out.push_back(static_cast<uint8_t>(e));
        } else if (e == 'x' && i + 4 <= t.size()) {
            auto v = ParseNumber("0x" + std::string(t.substr(i + 1, 2)));
            if (!v)
                return std::nullopt;
            out.push_back(static_cast<uint8_t>(*v));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    for (uint8_t b : out)
        if (b == 0)
            return std::nullopt;  // the NUL is the string's end
    return out;
}

// Bytes an instruction's operands take, from its operand texts; -1 when they do not fit the layout.
int OperandBytes(const Signature& s, const std::vector<std::string>& ops, std::string* why) {
    int bytes = 0;
    size_t next = 0;
    for (const char* k = s.operands; *k; ++k) {
        // A word list takes every remaining operand and costs a count byte plus two bytes per
        // word, so three words take 7 bytes. Any layout character after it finds no operands left.
        if (*k == script::kOpWordList) {
            size_t count = ops.size() - next;
            if (count < 1 || count > 255) {
                *why = "needs 1 to 255 words";
                return -1;
            }
            next = ops.size();
            bytes += 1 + 2 * static_cast<int>(count);
            continue;
        }
        // Choice labels also take every remaining operand, one byte each and with no count byte.
        if (*k == script::kOpChoiceLabels) {
            size_t count = ops.size() - next;
            if (count < 1 || count > static_cast<size_t>(script::kMaxChoiceItems)) {
                *why = "a choice needs 1 to 10 item labels";
                return -1;
            }
            next = ops.size();
            bytes += static_cast<int>(count);
            continue;
        }
        if (next >= ops.size()) {
            *why = "too few operands";
            return -1;
        }
        const std::string& t = ops[next++];
        if (*k == script::kOpString) {
            auto str = ParseString(t);
            if (!str) {
                *why = "operand " + std::to_string(next) + " must be a string";
                return -1;
            }
            // A string costs its decoded bytes plus the terminating NUL.
            bytes += static_cast<int>(str->size()) + 1;
        } else {
            // Every other kind has a fixed size.
            bytes += script::FixedOperandBytes(*k);
        }
    }
    if (next != ops.size()) {
        *why = "too many operands";
        return -1;
    }
    return bytes;
}

// Decides whether a string operand is subject to the empty-name and name-length checks in Emit.
bool IsFileNameOperand(const Item& it) {
    // Op16TextBlink skips its two strings unread: they name nothing.
    return !(it.opcode == script::kSubOpOpcode && it.subop == 0x12);
}

// Built for one Run. Each pass runs only while no errors have been reported, because Emit needs
// Parse's sizes and positions, ResolveLabelDeltas needs Emit's bytes, and Check needs all of them.
class Assembler {
  public:
    Assembler(std::string_view source, const Options& o) : source_(source), options_(o) {}

    // A .base line read during Parse overrides this size.
    Result Run() {
        if (options_.mainFile)
            base_ = static_cast<uint32_t>(options_.mainFile->size());
        Parse();
        if (result_.errors.empty())
            Emit();
        if (result_.errors.empty())
            ResolveLabelDeltas();
        if (result_.errors.empty() && options_.checks)
            Check();
        result_.ok = result_.errors.empty();
        if (!result_.ok)
            result_.bytes.clear();
        return result_;
    }

  private:
    void Error(int line, const std::string& message) {
        result_.errors.push_back("line " + std::to_string(line) + ": " + message);
    }

    // Splits the source at "\n" itself. Setting start past the end stops the loop after the last
    // line, even one with no newline. Items that ParseLine refuses, and the .base line, take no
    // offset. Parsing stops at the first item that pushes the total past kBufferBytes.
    void Parse() {
        int lineNo = 0;
        uint32_t offset = 0;
        size_t start = 0;
        while (start <= source_.size()) {
            size_t nl = source_.find('\n', start);
            std::string_view raw =
                source_.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
            start = nl == std::string_view::npos ? source_.size() + 1 : nl + 1;
            ++lineNo;
            std::string line = Trim(StripComment(raw));
            if (line.empty())
                continue;
            Item it;
            it.line = lineNo;
            it.offset = offset;
            if (!ParseLine(line, &it))
                continue;
            offset += static_cast<uint32_t>(it.bytes.size());
            if (offset > script::kBufferBytes) {
                Error(lineNo, "the file is longer than the 65,535-byte script buffer");
                return;
            }
            items_.push_back(std::move(it));
        }
    }

    // The order matters: "@name:" must stand alone on its line, and "end", "label" and the dot
    // directives are taken before the text is looked up as an instruction.
    bool ParseLine(const std::string& line, Item* it) {
        size_t sp = line.find_first_of(" \t");
        std::string head = line.substr(0, sp);
        std::string rest = sp == std::string::npos ? "" : Trim(line.substr(sp));
        bool ok = true;
        std::vector<std::string> ops = SplitOperands(rest, &ok);
        if (!ok) {
            Error(it->line, "malformed operands");
            return false;
        }
        if (head.size() > 2 && head[0] == '@' && head.back() == ':' && rest.empty()) {
            it->kind = Kind::kPosition;
            // Only the colon is removed, so the keys keep their "@" and match operands written as
            // "@name".
            it->name = head.substr(0, head.size() - 1);
            if (positions_.count(it->name)) {
                Error(it->line, "position " + it->name + " is named twice");
                return false;
            }
            positions_[it->name] = it->offset;
            return true;
        }
        if (head == "end" && ops.empty()) {
            it->kind = Kind::kEnd;
            it->bytes = {script::kEndByte};
            return true;
        }
        if (head == "label") {
            auto v = ops.size() == 1 ? ParseNumber(ops[0]) : std::nullopt;
            if (!v || *v < 0 || *v > 255) {
                Error(it->line, "label needs one number 0-255");
                return false;
            }
            it->kind = Kind::kLabel;
            it->label = static_cast<int>(*v);
            it->bytes = {script::kLabelMarker, static_cast<uint8_t>(*v)};
            return true;
        }
        if (head == ".base") {
            auto v = ops.size() == 1 ? ParseNumber(ops[0]) : std::nullopt;
            // The !items_.empty() test makes .base legal only before any item, positions included.
            // Returning false adds no item.
            if (!v || *v < 0 || *v >= script::kBufferBytes || !items_.empty()) {
                Error(it->line, ".base needs one offset, before anything else");
                return false;
            }
            base_ = static_cast<uint32_t>(*v);
            return false;
        }
        if (head == ".byte" || head == ".word") {
            bool word = head == ".word";
            if (ops.empty()) {
                Error(it->line, head + " needs values");
                return false;
            }
            for (const std::string& t : ops) {
                auto v = ParseNumber(t);
                // A .word value is stored low byte first, so 0x1234 becomes 34 12.
                if (!v || *v < 0 || *v > (word ? 0xFFFF : 0xFF)) {
                    Error(it->line, "value " + t + " does not fit " + head);
                    return false;
                }
                it->bytes.push_back(static_cast<uint8_t>(*v));
                if (word)
                    it->bytes.push_back(static_cast<uint8_t>(*v >> 8));
            }
            it->kind = Kind::kData;
            return true;
        }
        if (head == ".pad") {
            // End bytes up to a size, so that two main files can be made the same length: a day script
            // behind either then lies at the offset it was assembled for.
            auto v = ops.size() == 1 ? ParseNumber(ops[0]) : std::nullopt;
            // Worked example: at offset 100, ".pad 256" appends 156 end bytes, while ".pad 90" is
            // refused.
            if (!v || *v < it->offset || *v > script::kBufferBytes) {
                Error(it->line,
                      ".pad needs one size, not below the bytes so far (" + std::to_string(it->offset) + ")");
                return false;
            }
            it->bytes.assign(static_cast<size_t>(*v - it->offset), script::kEndByte);
            it->kind = Kind::kData;
            return true;
        }
        return ParseInstruction(head, ops, it);
    }

    // The head may be an opcode number, which gives subop -1, or a name that FindInstruction
    // resolves to an opcode and possibly a sub-operation.
    bool ParseInstruction(const std::string& head, std::vector<std::string> ops, Item* it) {
        script::NamedInstruction named{};
        if (auto n = ParseNumber(head)) {
            const Signature* s = script::OpcodeSignature(static_cast<int>(*n));
            if (!s || *n < 0) {
                Error(it->line, head + " is no opcode");
                return false;
            }
            named = {static_cast<int>(*n), -1, s};
        } else if (!script::FindInstruction(head, &named)) {
            Error(it->line, "unknown instruction " + head);
            return false;
        }
        it->kind = Kind::kInstruction;
        it->opcode = named.opcode;
        it->subop = named.subop;
        it->signature = named.signature;
        // When the head named op 0x16 itself, the first operand picks the sub-operation by number
        // or by name. A number that is no sub-operation is refused rather than tried as a name.
        if (named.subop < 0 && named.opcode == script::kSubOpOpcode) {
            // OpSubOp <sub-operation name or number>, <its operands>
            if (ops.empty()) {
                Error(it->line, "OpSubOp needs a sub-operation");
                return false;
            }
            script::NamedInstruction sub{};
            auto n = ParseNumber(ops[0]);
            const Signature* s = n ? script::SubOpSignature(static_cast<int>(*n)) : nullptr;
            if (s) {
                sub = {script::kSubOpOpcode, static_cast<int>(*n), s};
            } else if (n || !script::FindInstruction(ops[0], &sub) || sub.subop < 0) {
                Error(it->line, ops[0] + " is no sub-operation of op 0x16");
                return false;
            }
            it->subop = sub.subop;
            it->signature = sub.signature;
            ops.erase(ops.begin());
        }
        std::string why;
        int bytes = OperandBytes(*it->signature, ops, &why);
        if (bytes < 0) {
            Error(it->line, head + ": " + why + " (layout \"" + it->signature->operands + "\")");
            return false;
        }
        it->operands = std::move(ops);
        // The size is the opcode byte, a sub-operation byte when there is one, then the operand
        // bytes; all stay zero until Emit.
        it->bytes.assign(1 + (it->subop >= 0 ? 1 : 0) + static_cast<size_t>(bytes), 0);
        return true;
    }

    // Parses t and checks that it lies within lo to hi, naming the operand with what in any error;
    // returns nullopt after reporting.
    std::optional<int64_t> Value(const Item& it, const std::string& t, int64_t lo, int64_t hi,
                                 const char* what) {
        auto v = ParseNumber(t);
        if (!v) {
            Error(it.line, std::string(what) + " " + t + " is not a number");
            return std::nullopt;
        }
        if (*v < lo || *v > hi) {
            Error(it.line, std::string(what) + " " + t + " is outside " + std::to_string(lo) + "-" +
                               std::to_string(hi));
            return std::nullopt;
        }
        return v;
    }

    // Parse recorded every position before Emit runs, so a lookup works whether the position comes
    // before or after the line.
    std::optional<uint32_t> Position(const Item& it, const std::string& t) {
        auto p = positions_.find(t);
        if (p == positions_.end()) {
            Error(it.line, "no position " + t);
            return std::nullopt;
        }
        return p->second;
    }

    // A word that is a number or a position, turned into the operand's offset.
    std::optional<int64_t> Offset(const Item& it, const std::string& t, char kind, uint32_t operandAt) {
        if (t.empty() || t[0] != '@')
            return Value(it, t, 0, 0xFFFF, "offset");
        auto p = Position(it, t);
        if (!p)
            return std::nullopt;
        int64_t v = 0;
        // Worked example with base_ 0x200 and the position at 0x10: absolute gives 0x210, appended
        // gives 0x10, and an operand at 0x40 going back gives 0x30. Any result below 0 or above
        // 0xFFFF is out of reach.
        if (kind == script::kOpOffsetAbsolute)
            v = static_cast<int64_t>(base_) + *p;
        else if (kind == script::kOpOffsetAppended)
            v = *p;
        else
            v = static_cast<int64_t>(operandAt) - *p;  // back from the operand's first byte
        if (v < 0 || v > 0xFFFF) {
            Error(it.line, "position " + t + " is out of this jump's reach");
            return std::nullopt;
        }
        return v;
    }

    // Fills each instruction's buffer in place, with at walking the bytes that Parse sized. A
    // fixed operand that fails still moves at forward by its size, so later operands keep their
    // places. Then all items are joined into result_.bytes in source order.
    void Emit() {
        for (Item& it : items_) {
            if (it.kind != Kind::kInstruction)
                continue;
            size_t at = 0;
            it.bytes[at++] = static_cast<uint8_t>(it.opcode);
            if (it.subop >= 0)
                it.bytes[at++] = static_cast<uint8_t>(it.subop);
            size_t next = 0;
            for (const char* k = it.signature->operands; *k; ++k) {
                auto put = [&](int64_t v, int n) {
                    for (int i = 0; i < n; ++i) it.bytes[at++] = static_cast<uint8_t>(v >> (8 * i));
                };
                if (*k == script::kOpWordList) {
                    // The count byte comes first, then each word low byte first.
                    put(static_cast<int64_t>(it.operands.size() - next), 1);
                    while (next < it.operands.size())
                        if (auto v = Value(it, it.operands[next++], 0, 0xFFFF, "word"))
                            put(*v, 2);
                    continue;
                }
                if (*k == script::kOpChoiceLabels) {
                    while (next < it.operands.size())
                        if (auto v = Value(it, it.operands[next++], 0, 255, "label"))
                            put(*v, 1);
                    continue;
                }
                const std::string& t = it.operands[next++];
                std::optional<int64_t> v;
                switch (*k) {
                    case script::kOpByte:
                        v = Value(it, t, 0, 255, "byte");
                        break;
                    case script::kOpWord:
                        v = Value(it, t, 0, 0xFFFF, "word");
                        break;
                    case script::kOpSignedWord:
                        v = Value(it, t, -32768, 32767, "signed word");
                        break;
                    case script::kOpVar:
                        v = Value(it, t, 0, script::kVarCount - 1, "variable");
                        break;
                    case script::kOpFlag:
                        v = Value(it, t, 0, script::kFlagWordCount - 1, "story-flag word");
                        break;
                    case script::kOpLabel:
                        v = Value(it, t, 0, 255, "label");
                        break;
                    case script::kOpLabelWord:
                        v = Value(it, t, 0, 255, "label");
                        break;
                    case script::kOpOffsetAbsolute:
                    case script::kOpOffsetAppended:
                    case script::kOpOffsetBack:
                        // The operand's offset within the file is the item's offset plus the bytes
                        // already written for this item.
                        v = Offset(it, t, *k, it.offset + static_cast<uint32_t>(at));
                        break;
                    case script::kOpLabelDeltaByte:
                    case script::kOpLabelDeltaWord:
                        // A position is resolved once the whole file's bytes are known.
                        if (!t.empty() && t[0] == '@') {
                            // items_ no longer changes after Parse, so the stored item pointer
                            // stays valid for ResolveLabelDeltas.
                            deltas_.push_back({&it, at, *k, t});
                            v = 0;
                        } else {
                            v = Value(it, t, 0, *k == script::kOpLabelDeltaByte ? 255 : 0xFFFF, "distance");
                        }
                        break;
                    case script::kOpString: {
                        // OperandBytes accepted this string during Parse, so the optional holds a
                        // value here.
                        Bytes s = *ParseString(t);
                        if (s.empty() && IsFileNameOperand(it))
                            Error(it.line, "empty file name");
                        if (options_.checks && s.size() > script::kMaxFileName && IsFileNameOperand(it))
                            Error(it.line, "file name longer than 259 characters");
                        // next has already moved past this operand, so next == 1 means it is
                        // opcode 0x42's first operand.
                        if (options_.checks && it.opcode == 0x42 && next == 1 &&
                            s.size() > script::kMaxAppendName)
                            Error(it.line, "the appended file's name is longer than 19 characters");
                        for (uint8_t b : s) it.bytes[at++] = b;
                        it.bytes[at++] = 0;
                        continue;
                    }
                    default:
                        break;
                }
                if (v)
                    put(*v, script::FixedOperandBytes(*k));
                else
                    at += static_cast<size_t>(script::FixedOperandBytes(*k));
            }
        }
        // This file's bytes only; the main file is added back only in Combined.
        for (const Item& it : items_)
            result_.bytes.insert(result_.bytes.end(), it.bytes.begin(), it.bytes.end());
    }

    // The bytes the interpreter's label search sees: the main file, then this one.
    Bytes Combined() const {
        Bytes all;
        if (options_.mainFile)
            all = *options_.mainFile;
        // The main file is padded with zeros, or cut, to base_, so this file's bytes begin exactly
        // at base_ even when a .base line differs from the main file's size.
        all.resize(base_, 0);
        all.insert(all.end(), result_.bytes.begin(), result_.bytes.end());
        return all;
    }

    // Returns the index of the earliest label marker followed by label, looking only inside the
    // first kBufferBytes, or -1 when there is none.
    static int64_t FirstPair(const Bytes& b, int label) {
        for (size_t i = 0; i + 1 < b.size() && i + 1 < script::kBufferBytes; ++i)
            if (b[i] == script::kLabelMarker && b[i + 1] == label)
                return static_cast<int64_t>(i);
        return -1;
    }

    // Must run after Emit: the distance depends on where label pairs lie in the whole combined
    // script, including later lines, data bytes and the main file.
    void ResolveLabelDeltas() {
        if (deltas_.empty())
            return;
        Bytes all = Combined();
        for (const Delta& d : deltas_) {
            // The label is the operand right before the distance.
            int label = d.item->bytes[d.item->subop >= 0 ? 2 : 1];
            auto p = Position(*d.item, d.position);
            if (!p)
                continue;
            int64_t pair = FirstPair(all, label);
            if (pair < 0) {
                Error(d.item->line, "label " + std::to_string(label) + " is nowhere in the file");
                continue;
            }
            // Worked example: with base_ 0, the first pair at 0x20 and the position at 0x50, the
            // distance is 0x50 - 0x22 = 0x2E, measured from just past the pair.
            int64_t v = static_cast<int64_t>(base_) + *p - (pair + 2);
            int64_t hi = d.kind == script::kOpLabelDeltaByte ? 255 : 0xFFFF;
            if (v < 0 || v > hi) {
                Error(d.item->line, "position " + d.position + " is out of reach behind its label");
                continue;
            }
            // d.at counts within the item, and the item's offset places it in result_.bytes, which
            // holds no main-file bytes.
            size_t fileAt = d.item->offset + d.at;
            result_.bytes[fileAt] = static_cast<uint8_t>(v);
            if (d.kind == script::kOpLabelDeltaWord)
                result_.bytes[fileAt + 1] = static_cast<uint8_t>(v >> 8);
        }
    }

    // Maps a file offset back to the item that covers it, by linear search, so a message can name
    // that item's line.
    const Item* ItemAt(uint32_t fileOffset) const {
        for (const Item& it : items_)
            if (fileOffset >= it.offset && fileOffset < it.offset + it.bytes.size())
                return &it;
        return nullptr;
    }

    // Walks the items in order while tracking whether execution can fall into the next one. An end
    // byte stops the flow, a position restarts it, data leaves it unchanged, and an instruction
    // continues it only when its flow is kNext. A label reached while the flow is still running is
    // reported.
    void Check() {
        Bytes all = Combined();
        uint32_t mainSize = options_.mainFile ? static_cast<uint32_t>(options_.mainFile->size()) : 0;
        // The file's first byte is entered only by op 0x31, so a file may begin with its first marker.
        bool reachable = !items_.empty() && items_.front().kind == Kind::kInstruction;
        for (const Item& it : items_) {
            switch (it.kind) {
                case Kind::kLabel: {
                    if (reachable)
                        Error(it.line, "the stretch before runs into label " + Hex(it.label) +
                                           " (it needs an end byte or a jump)");
                    reachable = true;
                    int64_t first = FirstPair(all, it.label);
                    int64_t mine = static_cast<int64_t>(base_) + it.offset;
                    // An earlier pair for the same label means the first-pair search stops there.
                    // That pair is either in the main file or made of bytes of this file, possibly
                    // inside an operand, that happen to match.
                    if (first >= 0 && first < mine) {
                        if (options_.mainFile && first < mainSize) {
                            Error(it.line, "label " + Hex(it.label) + " is also in the main file (offset " +
                                               std::to_string(first) + "), which the search finds first");
                        } else {
                            // Subtracting base_ turns the combined offset into this file's offset,
                            // which ItemAt needs.
                            const Item* by = ItemAt(static_cast<uint32_t>(first - base_));
                            Error(it.line, "label " + Hex(it.label) + " is shadowed by the bytes FE " +
                                               Hex(it.label) + " at offset " + std::to_string(first) +
                                               (by ? " (line " + std::to_string(by->line) + ")" : ""));
                        }
                    }
                    break;
                }
                case Kind::kEnd:
                    reachable = false;
                    break;
                case Kind::kPosition:
                    reachable = true;
                    break;
                case Kind::kData:
                    break;
                case Kind::kInstruction:
                    if (reachable)
                        reachable = it.signature->flow == Flow::kNext;
                    break;
            }
        }
        // Code that still falls through after the last item would run beyond the file's bytes.
        if (reachable && !items_.empty())
            Error(items_.back().line, "the last stretch runs past the end of the file");
    }

    // For example, 10 becomes "0x0A".
    static std::string Hex(int v) {
        char b[8];
        std::snprintf(b, sizeof b, "0x%02X", v);
        return b;
    }

    // A label-distance operand left for ResolveLabelDeltas: its item, the byte index within that
    // item, the operand kind and the position text.
    struct Delta {
        Item* item;
        size_t at;
        char kind;
        std::string position;
    };

    // A view only: the source text must outlive the Assembler, which Assemble's single call
    // ensures.
    std::string_view source_;
    Options options_;
    // The offset of this file's first byte in the combined script: the main file's size, or a
    // .base value.
    uint32_t base_ = 0;
    std::vector<Item> items_;
    std::map<std::string, uint32_t> positions_;
    std::vector<Delta> deltas_;
    Result result_;
};

// ---- disassembly ----------------------------------------------------------------------------------

class Disassembler {
  public:
    // Keeps a reference to the bytes, which must outlive the Disassembler; usage may be null.
    explicit Disassembler(const Bytes& b, Usage* usage = nullptr) : b_(b), usage_(usage) {}

    // Each step writes one line: an end byte, a marker with its label, an instruction, or else a
    // single byte as .byte, so every step moves forward and every byte appears in the text.
    std::string Run() {
        while (pos_ < b_.size()) {
            uint8_t op = b_[pos_];
            if (op == script::kEndByte) {
                out_ += "end\n";
                ++pos_;
            } else if (op == script::kLabelMarker && pos_ + 1 < b_.size()) {
                out_ += "label " + Hex2(b_[pos_ + 1]) + "\n";
                pos_ += 2;
            } else if (!Instruction()) {
                out_ += ".byte " + Hex2(op) + "\n";
                ++pos_;
            }
        }
        return out_;
    }

  private:
    static std::string Hex2(unsigned v) {
        char b[8];
        std::snprintf(b, sizeof b, "0x%02X", v);
        return b;
    }
    static std::string Hex4(unsigned v) {
        char b[8];
        std::snprintf(b, sizeof b, "0x%04X", v);
        return b;
    }

    // Decodes at pos_ using p, and moves pos_ only on success. A truncated operand, or a value the
    // assembler would refuse or change, returns false, so the caller writes a .byte line and moves
    // on by one byte.
    bool Instruction() {
        size_t p = pos_;
        int op = b_[p++];
        const Signature* s = script::OpcodeSignature(op);
        if (!s)
            return false;
        // Opcodes whose name is shared, except 0x73, are written by number, so the text names this
        // exact opcode.
        std::string name =
            script::OpcodeNameShared(op) && op != 0x73 ? Hex2(static_cast<unsigned>(op)) : s->name;
        if (op == script::kSubOpOpcode) {
            if (p >= b_.size())
                return false;
            s = script::SubOpSignature(b_[p]);
            if (!s)
                return false;
            name = s->name;
            ++p;
        }
        std::vector<std::string> ops;
        for (const char* k = s->operands; *k; ++k) {
            int n = script::FixedOperandBytes(*k);
            if (n) {
                if (p + static_cast<size_t>(n) > b_.size())
                    return false;
                // Two-byte operands are low byte first.
                unsigned v = b_[p] | (n == 2 ? b_[p + 1] << 8 : 0);
                p += static_cast<size_t>(n);
                // Signed words print in decimal (0xFFFE gives -2), labels and words in hex, and
                // plain bytes in decimal.
                if (*k == script::kOpSignedWord)
                    ops.push_back(std::to_string(static_cast<int16_t>(v)));
                else if (*k == script::kOpLabel || *k == script::kOpLabelWord)
                    ops.push_back(n == 2 && v > 255 ? Hex4(v) : Hex2(v));
                else if (n == 2)
                    ops.push_back(Hex4(v));
                else
                    ops.push_back(std::to_string(v));
                if (*k == script::kOpLabelWord && v > 255)
                    return false;  // only the low byte names a label; the rest would not come back
                // Variable and flag numbers outside the assembler's ranges are refused here, so
                // the text stays assemblable.
                if ((*k == script::kOpVar && v >= script::kVarCount) ||
                    (*k == script::kOpFlag && v >= script::kFlagWordCount))
                    return false;
                continue;
            }
            if (*k == script::kOpString) {
                std::string text = "\"";
                for (;; ++p) {
                    if (p >= b_.size())
                        return false;
                    uint8_t c = b_[p];
                    if (c == 0)
                        break;
                    // The escaping mirrors ParseString: a quote or backslash is escaped, printable
                    // ASCII stays as it is, and any other byte becomes \xHH, for example \x0A.
                    if (c == '"' || c == '\\')
                        text += '\\', text += static_cast<char>(c);
                    else if (c >= 0x20 && c < 0x7F)
                        text += static_cast<char>(c);
                    else
                        text += "\\x" + Hex2(c).substr(2);
                }
                ++p;
                ops.push_back(text + "\"");
            } else if (*k == script::kOpWordList) {
                // The count byte must be nonzero and all of its words must be present.
                if (p >= b_.size() || b_[p] == 0 || p + 1 + 2 * size_t{b_[p]} > b_.size())
                    return false;
                unsigned count = b_[p++];
                for (unsigned i = 0; i < count; ++i, p += 2) ops.push_back(Hex4(b_[p] | (b_[p + 1] << 8)));
            } else if (*k == script::kOpChoiceLabels) {
                // Item labels up to the next marker or end byte: the choice never runs on past them.
                size_t first = ops.size();
                while (p < b_.size() && b_[p] != script::kLabelMarker && b_[p] != script::kEndByte &&
                       ops.size() - first < static_cast<size_t>(script::kMaxChoiceItems))
                    ops.push_back(Hex2(b_[p++]));
                // A choice with no item labels before a marker or end byte is not decoded.
                if (ops.size() == first)
                    return false;
            }
        }
        out_ += name;
        for (size_t i = 0; i < ops.size(); ++i) out_ += (i ? ", " : " ") + ops[i];
        out_ += "\n";
        // Usage is marked only for instructions that decode; b_[pos_ + 1] is the sub-operation
        // byte.
        if (usage_) {
            usage_->opcodes.set(static_cast<size_t>(op));
            if (op == script::kSubOpOpcode)
                usage_->subops.set(b_[pos_ + 1]);
        }
        pos_ = p;
        return true;
    }

    const Bytes& b_;
    Usage* usage_;
    size_t pos_ = 0;
    std::string out_;
};

}  // namespace

// A fresh Assembler for each call, so no state carries over between sources.
Result Assemble(std::string_view source, const Options& options) {
    return Assembler(source, options).Run();
}

std::string Disassemble(const Bytes& bytes) {
    return Disassembler(bytes).Run();
}

// Runs a full disassembly and throws the text away, keeping only the marks added to usage.
void CountUsage(const Bytes& bytes, Usage* usage) {
    Disassembler(bytes, usage).Run();
}

// Lists every opcode with a signature that usage has not marked, in opcode order, as "0xNN name".
// Op 0x16 is replaced by its unmarked sub-operations; snprintf cuts any line longer than the
// 96-byte buffer.
std::vector<std::string> UnusedInstructions(const Usage& usage) {
    std::vector<std::string> out;
    char line[96];
    for (int op = 0; op < script::kOpcodeCount; ++op) {
        const Signature* s = script::OpcodeSignature(op);
        if (!s)
            continue;
        if (op != script::kSubOpOpcode) {
            if (usage.opcodes.test(static_cast<size_t>(op)))
                continue;
            std::snprintf(line, sizeof line, "0x%02X %s", static_cast<unsigned>(op), s->name);
            out.push_back(line);
            continue;
        }
        // Op 0x16 stands for its sub-operations: a line for each unused one, in its place.
        for (int sub = 0; sub < script::kSubOpCount; ++sub) {
            const Signature* so = script::SubOpSignature(sub);
            if (!so || usage.subops.test(static_cast<size_t>(sub)))
                continue;
            std::snprintf(line, sizeof line, "0x%02X 0x%02X %s", static_cast<unsigned>(op),
                          static_cast<unsigned>(sub), so->name);
            out.push_back(line);
        }
    }
    return out;
}

}  // namespace qscript
