// The event-script byte code's instruction set as data: each opcode's name, operand layout, the wait
// it leaves the interpreter in and how it moves the run. The interpreter, the script assembler and its
// disassembler all read this one table, so a script the tools accept is one the interpreter walks the
// same way. Standard library only: the tools build it without the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The interpreter's states in table order, {state, step}: running, then the waits an instruction
// leaves it in until the wait's step ends it. The enum, the interpreter's WaitStateTable and
// kWaitStateNames all come from this list; the instruction tables below name the wait each enters.
// The end of the game's wait is final: the frame loop stops on it.
// clang-format off
#define VELUNOR_SCRIPT_STATES(X) \
    X(kScriptRunning, RunScriptStep) \
    X(kScriptWaitText, WaitText) \
    X(kScriptWaitChoice, WaitChoice) \
    X(kScriptWaitWalkToEntrance, WaitWalkToEntrance) \
    X(kScriptWaitWalkDone, WaitWalkDone) \
    X(kScriptWaitAnimEnd, WaitAnimEnd) \
    X(kScriptWaitTextAnimated, WaitTextAnimated) \
    X(kScriptWaitListIdle, WaitListIdle) \
    X(kScriptWaitTextBlink, WaitTextBlink) \
    X(kScriptWaitWalkSequence, WaitWalkSequence) \
    X(kScriptWaitEnding, WaitEnding) \
    X(kScriptWaitClick, WaitClick) \
    X(kScriptWaitText12, WaitText12) \
    X(kScriptWaitTextStroll, WaitTextStroll) \
    X(kScriptWaitTimer, WaitTimer) \
    X(kScriptWaitIdleClick, WaitIdleClick) \
    X(kScriptWaitClickAnimated, WaitClickAnimated)
// clang-format on

enum ScriptState : int32_t {
#define VELUNOR_SCRIPT_STATE_ENUM(state, step) state,
    VELUNOR_SCRIPT_STATES(VELUNOR_SCRIPT_STATE_ENUM)
#undef VELUNOR_SCRIPT_STATE_ENUM
        kScriptStateCount
};

namespace script {

// The byte code's framing bytes and limits.
constexpr uint8_t kLabelMarker = 0xFE;  // followed by one label byte
constexpr uint8_t kEndByte = 0xFF;      // ends the current run
constexpr int kOpcodeCount = 0x99;      // opcodes 0x00-0x98
constexpr int kSubOpCount = 0x24;       // sub-operations 0x00-0x23 of opcode 0x16
constexpr uint8_t kSubOpOpcode = 0x16;
constexpr uint32_t kBufferBytes = 65535;  // the one script buffer, and the label search's budget
constexpr int kVarCount = 8;
constexpr int kFlagWordCount = 15;
constexpr int kMaxChoiceItems = 10;
constexpr size_t kMaxAppendName = 19;  // op 0x42's first name goes through a 20-byte buffer
constexpr size_t kMaxFileName = 259;   // the longest name an archive directory holds

// Operand kinds, one character each in a layout string:
//   b byte            w word            s signed word       v variable 0-7     f flag word 0-14
//   l label           L label in the low byte of a word     z NUL-terminated string
//   A word offset from the buffer start                     P word offset from the appended file
//   B word offset back from the operand's own first byte
//   d byte offset behind a label        D word offset behind a label (the label is the operand before)
//   K count byte k, then k words        C the rest of a choice block: one label byte per item
//   S sub-operation byte, then that sub-operation's operands
enum : char {
    kOpByte = 'b',
    kOpWord = 'w',
    kOpSignedWord = 's',
    kOpVar = 'v',
    kOpFlag = 'f',
    kOpLabel = 'l',
    kOpLabelWord = 'L',
    kOpString = 'z',
    kOpOffsetAbsolute = 'A',
    kOpOffsetAppended = 'P',
    kOpOffsetBack = 'B',
    kOpLabelDeltaByte = 'd',
    kOpLabelDeltaWord = 'D',
    kOpWordList = 'K',
    kOpChoiceLabels = 'C',
    kOpSubOp = 'S',
};

// How an instruction leaves the run: on with the next instruction (perhaps after a conditional
// jump), always somewhere else (a jump, a choice), or never again (the end of the game).
enum class Flow : uint8_t { kNext, kTransfer, kFinal };

struct Signature {
    const char* name;  // nullptr for an empty sub-operation slot
    const char* operands;
    ScriptState wait;  // the wait state it enters (kScriptRunning: none)
    bool waitsAlways;  // false: only under a condition (or by its mode operand)
    Flow flow;
};

extern const Signature kOpcodes[kOpcodeCount];
extern const Signature kSubOps[kSubOpCount];

// nullptr for bytes that are no opcode / no sub-operation.
const Signature* OpcodeSignature(int opcode);
const Signature* SubOpSignature(int subop);

// Looks an instruction up by name: opcodes by their names (a name two opcodes share finds the lower
// one), sub-operations by theirs. Returns false when nothing is called so.
struct NamedInstruction {
    int opcode;
    int subop;  // -1 for a plain opcode
    const Signature* signature;
};
bool FindInstruction(std::string_view name, NamedInstruction* out);

// Whether another opcode carries the same name (the disassembler then writes the number).
bool OpcodeNameShared(int opcode);

// Bytes a fixed-size operand kind takes; 0 for the kinds whose length depends on the bytes
// (strings, word lists, choice labels, sub-operations).
int FixedOperandBytes(char kind);

// The names of the interpreter states' steps, by state.
extern const char* const kWaitStateNames[kScriptStateCount];

}  // namespace script
