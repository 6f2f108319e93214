// The event-script assembler and disassembler: a small text form of the byte code, read and written
// by the one signature table the interpreter uses.
//
// Source form, one item a line, ";" starts a comment:
//   label 0x05                 a label marker (FE 05)
//   end                        an end byte (FF)
//   @here:                     names this position, for the instructions that jump by offset
//   OpShowText 0x0101          an instruction by name (or by number: 0x92), operands by commas
//   Op16TextWait               a sub-operation of op 0x16 by its own name
//   OpJump @here               offsets may be given as a position; so may op 0x37's and sub-op
//                              0x0B's distance behind their label
//   OpLoadMessageFile "A.MSG"  strings in double quotes (\" \\ \xNN)
//   .byte 1, 2 / .word 0x1234  raw data
//   .pad 2048                  end bytes up to that size of the file
//   .base 1000                 where this file lies in the buffer (an appended file lies behind the
//                              main file; given a main file, that is the default)
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_signatures.h"

namespace qscript {

using Bytes = std::vector<uint8_t>;

struct Options {
    // For a file appended behind a main file: the main file's bytes, so its labels and size are known.
    const Bytes* mainFile = nullptr;
    // Skip the checks beyond operand ranges (shadowed labels, labels in both files, stretches that
    // run on): for reading back what the disassembler wrote of arbitrary bytes.
    bool checks = true;
};

struct Result {
    bool ok = false;
    Bytes bytes;
    std::vector<std::string> errors;  // "line N: ..." each
};

Result Assemble(std::string_view source, const Options& options = {});

// Text that assembles back to exactly these bytes. Bytes that are no instruction come out as .byte.
std::string Disassemble(const Bytes& bytes);

// The instructions a file holds, as the disassembler reads them: each opcode, and each
// sub-operation of op 0x16 by its own number.
struct Usage {
    std::bitset<script::kOpcodeCount> opcodes;
    std::bitset<script::kSubOpCount> subops;
};
void CountUsage(const Bytes& bytes, Usage* usage);

// Every instruction of the set that `usage` lacks, a line each by number and name: "0x05 OpName" for
// an opcode, "0x16 0x03 Op16Name" for a sub-operation (in op 0x16's place), in number order.
std::vector<std::string> UnusedInstructions(const Usage& usage);

}  // namespace qscript
