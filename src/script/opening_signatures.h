// The opening script's byte code as data: each of its opcodes 0x01-0x66 with its name and operand
// layout. Many opcodes run an event-script handler; those rows carry that handler's own name and
// layout, so the two interpreters read the same bytes the same way. The opening interpreter and the
// opening assembler both read this table. Standard library only, for the tools.
#pragma once

#include <cstdint>
#include <string_view>

namespace opening {

constexpr int kOpcodeCount = 0x67;  // 0x00 (no instruction) to 0x66
constexpr uint8_t kEndByte = 0xFF;  // ends the opening

// Operand kinds as in the event scripts' layouts (script_signatures.h): b byte, v variable 0-7,
// w word, s signed word, z NUL-terminated string, P a word offset from the file's start (the opening
// runs with a main-file size of 0, so the event scripts' appended-file jumps land on file offsets).
struct Signature {
    const char* name;      // nullptr for 0x00
    const char* operands;  // layout string
    int16_t eventOp;       // the event opcode whose handler it runs; -1 for the opening's own
    int16_t eventSub;      // with event op 0x16: the sub-operation; else -1
};

extern const Signature kOpcodes[kOpcodeCount];

// nullptr for bytes that are no opcode of the opening.
const Signature* OpcodeSignature(int opcode);
// The opcode of that name, -1 when none is called so.
int FindOpcode(std::string_view name);

}  // namespace opening
