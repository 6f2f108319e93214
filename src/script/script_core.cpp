// The interpreter's core: the label search, the run loop, the per-frame step, the append loader and
// the operand fetch. Every read goes through the buffer's real size, so script bytes can stop a run
// but never make it read outside the buffer or spin for ever.
#include <cstring>

#include "display/debug.h"
#include "display/state_list.h"
#include "graphics/graphics.h"
#include "script/script.h"

namespace {

// g_Running: inside RunScript, one error line per run.
#define VELUNOR_INTERPRETER_LOCALS(X) \
    X(bool, g_Faulted, , false)       \
    X(bool, g_Running, , false)

VELUNOR_INTERPRETER_LOCALS(VELUNOR_STATE_DEFINE)

uint32_t Size() {
    return g_ScriptBuffer ? g_ScriptBufferSize : 0;
}

// A call from outside any run (a frame's step, a label search, an instruction on a lent block) is a
// run of its own for the error flag: an error met before it, in a run or in another call, has ended
// that one and must not stop this one. Inside a run the run's flag stands.
void StartOutsideCall() {
    if (!g_Running)
        g_Faulted = false;
}

}  // namespace

void ScriptError(uint32_t offset, const char* what) {
    // One line per run: the first fault is the one worth reading.
    if (!g_Faulted || !g_Running)
        DebugPrint("script error at offset %u: %s", offset, what);
    g_Faulted = true;
}

bool ScriptFaulted() {
    return g_Faulted;
}

uint32_t FetchScriptByte(uint32_t& pos) {
    if (pos >= Size()) {
        ScriptError(pos, "operand past the end of the script");
        return 0;
    }
    return g_ScriptBuffer[pos++];
}

uint32_t FetchScriptWord(uint32_t& pos) {
    uint32_t lo = FetchScriptByte(pos);
    uint32_t hi = FetchScriptByte(pos);
    return lo | (hi << 8);
}

namespace {

// Offset of the NUL that ends the string at `pos`, or Size() when there is none: the scan stops at
// the buffer's end, which is never more than 65,535 bytes on.
uint32_t StringEnd(uint32_t pos) {
    uint32_t size = Size();
    if (pos >= size)
        return size;
    const void* nul = std::memchr(g_ScriptBuffer + pos, 0, size - pos);
    return nul ? static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - g_ScriptBuffer) : size;
}

}  // namespace

void SkipScriptString(uint32_t& pos) {
    uint32_t end = StringEnd(pos);
    if (end >= Size()) {
        ScriptError(pos, "string without its NUL");
        pos = Size();
        return;
    }
    pos = end + 1;
}

std::string FetchScriptString(uint32_t& pos) {
    uint32_t start = pos;
    SkipScriptString(pos);
    if (g_Faulted)
        return {};
    return std::string(reinterpret_cast<const char*>(g_ScriptBuffer + start), pos - 1 - start);
}

int32_t GetScriptVar(uint32_t index) {
    if (index >= static_cast<uint32_t>(script::kVarCount)) {
        ScriptError(g_ScriptRunPos, "variable operand outside 0-7");
        return 0;
    }
    return g_ScriptVars[index];
}

namespace {

// An index operand that must lie below `count`.
uint32_t FetchIndex(uint32_t& pos, uint32_t count, const char* what) {
    uint32_t at = pos;
    uint32_t v = FetchScriptByte(pos);
    if (v >= count) {
        ScriptError(at, what);
        return 0;
    }
    return v;
}

}  // namespace

uint32_t FetchScriptVarIndex(uint32_t& pos) {
    return FetchIndex(pos, script::kVarCount, "variable operand outside 0-7");
}

uint32_t FetchScriptFlagIndex(uint32_t& pos) {
    return FetchIndex(pos, script::kFlagWordCount, "story-flag word outside 0-14");
}

void GotoLabel(int label) {
    StartOutsideCall();
    // The first pair FE nn from the buffer start wins, whatever it stands in; the pair must lie
    // wholly inside the buffer and the budget.
    uint32_t limit = Size() < script::kBufferBytes ? Size() : script::kBufferBytes;
    const uint8_t want = static_cast<uint8_t>(label);
    for (uint32_t i = 0; i + 1 < limit; ++i) {
        const void* hit = std::memchr(g_ScriptBuffer + i, script::kLabelMarker, limit - 1 - i);
        if (!hit)
            break;
        i = static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - g_ScriptBuffer);
        if (g_ScriptBuffer[i + 1] == want) {
            g_ScriptPc = i + 2;
            g_ScriptRunPos = g_ScriptPc;
            g_ScriptState = kScriptRunning;
            return;
        }
    }
    // The caller expects state 0; the run ends here as at an end byte.
    if (!g_Faulted || !g_Running)
        DebugPrint("script error: label 0x%02X not found (run at offset %u)", want, g_ScriptRunPos);
    g_Faulted = true;
    g_ScriptState = kScriptRunning;
}

bool RunScript() {
    g_Faulted = false;
    if (!g_ScriptBuffer)
        return false;  // nothing loaded yet: nothing to run
    struct Running {
        Running() { g_Running = true; }
        ~Running() { g_Running = false; }
    } running;
    uint32_t& pos = g_ScriptRunPos;
    pos = g_ScriptPc;
    for (int executed = 0;; ++executed) {
        if (executed >= g_InstructionBudget) {
            DebugPrint("script: %d instructions without a wait, run stopped at offset %u for this frame",
                       executed, pos);
            return false;
        }
        if (pos >= Size()) {
            ScriptError(pos, "run past the end of the script");
            return false;
        }
        uint8_t op = g_ScriptBuffer[pos];
        if (op == script::kEndByte)
            return false;  // g_ScriptPc stays: the next frame starts at the last saved offset
        if (op >= script::kOpcodeCount) {
            ScriptError(pos, op == script::kLabelMarker ? "run into a label marker" : "byte is no opcode");
            return false;
        }
        ++pos;
        OpcodeTable[op](pos);
        if (g_Faulted)
            return false;
        if (g_ScriptState != kScriptRunning) {
            g_ScriptPc = pos;
            DrawOnShownPage();
            return true;
        }
    }
}

void ScriptTick() {
    StartOutsideCall();
    if (g_SaveMenuFlags & kSaveMenuOpen)
        return;  // the Load/Save menu is open: no wait ends, nothing runs
    int32_t state = g_ScriptState;
    if (state < 0 || state >= kScriptStateCount) {
        DebugPrint("script: wait state %d does not exist", state);
        return;
    }
    WaitStateTable[state]();
}

void RunOnLentBlock(void (*op)(uint32_t&), const uint8_t* block, uint32_t size) {
    const uint8_t* buffer = g_ScriptBuffer;
    const uint32_t bufferSize = g_ScriptBufferSize, pc = g_ScriptPc;
    StartOutsideCall();
    g_ScriptBuffer = block;
    g_ScriptBufferSize = size;
    uint32_t pos = 0;
    op(pos);
    g_ScriptBuffer = buffer;
    g_ScriptBufferSize = bufferSize;
    g_ScriptPc = pc;
}

void OpAppendEventFile(const char* name) {
    if (!g_ScriptBuffer)
        EnsureScriptBuffer();  // the first use makes the buffer, which stays g_ScriptBuffer
    const uint8_t* buffer = g_ScriptBuffer;
    uint32_t bufferSize = g_ScriptBufferSize;
    uint32_t mainSize = g_ScriptFileSize;
    if (buffer && mainSize <= bufferSize) {
        g_ScriptBuffer = buffer + mainSize;
        g_ScriptBufferSize = bufferSize - mainSize;
        LoadEventFile(name);
    }
    g_ScriptBuffer = buffer;
    g_ScriptBufferSize = bufferSize;
    g_ScriptFileSize = mainSize;
    g_ScriptRunPos = 0;
}

void SetLastPictureName(const char* builtin) {
    g_LastPictureName = {builtin, -1};
}

void SetLastPictureOffset(uint32_t offset) {
    const uint8_t* storage = ScriptBufferStorage();
    if (storage && g_ScriptBuffer == storage) {
        g_LastPictureName = {nullptr, static_cast<int32_t>(offset)};
        return;
    }
    // A lent built-in block is constant data that outlives the menu: its string can be kept itself,
    // once it is known to end inside the block.
    if (g_ScriptBuffer && StringEnd(offset) < Size())
        g_LastPictureName = {reinterpret_cast<const char*>(g_ScriptBuffer + offset), -1};
    else
        g_LastPictureName = {};
}

std::string LastPictureName() {
    if (g_LastPictureName.builtin)
        return g_LastPictureName.builtin;
    const uint8_t* storage = ScriptBufferStorage();
    if (!storage || g_LastPictureName.offset < 0)
        return {};
    auto at = static_cast<uint32_t>(g_LastPictureName.offset);
    if (at >= kTextBufferBytes)
        return {};
    const void* nul = std::memchr(storage + at, 0, kTextBufferBytes - at);
    if (!nul)
        return {};
    return std::string(reinterpret_cast<const char*>(storage + at));
}

void BeginScriptRun() {
    g_Faulted = false;
    g_Running = true;
}

void EndScriptRun() {
    g_Running = false;
}

void ResetInterpreterLocals() {
    VELUNOR_INTERPRETER_LOCALS(VELUNOR_STATE_RESET)
}
