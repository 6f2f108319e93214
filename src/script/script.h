// The event scripts: the file buffers and their loaders, the save record and the unlock file, music
// selection, and the byte-code interpreter's core (buffer model, label search, run loop, per-frame
// step, operand fetch, the opcode and wait-state tables).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "graphics/links.h"
#include "script/links.h"
#include "script/script_signatures.h"

// ---- the state of play that the layers below and above read ------------------------------------------

// The message typewriter's mode byte (the bits are graphics/links.h's kMessage...).
extern uint8_t g_MessageFlags;
extern Calendar g_Calendar;

// The whole content of a save file: 76 bytes, little-endian, no header.
struct SaveBlock {
    uint32_t StoryFlags[15];
    int32_t SavedDay;
    int32_t SavedHour;
    int32_t SavedMinute;
    int32_t SavedWeekday;
};
static_assert(sizeof(SaveBlock) == 76, "a save file is exactly one 76-byte record");
extern SaveBlock g_SaveBlock;

// Word 0, bit 0x2: the second town map is current.
constexpr uint32_t kFlagSecondMap = 0x0002;

extern int32_t g_ScriptVars[kScriptVarCount];

// The costume bits that choose the companion's walking sheets: op 0x69 sets them, the field reads them.
extern uint8_t g_CostumeFlags;

// ---- file buffers -----------------------------------------------------------------------------------

constexpr uint32_t kTextBufferBytes = 65535;  // script, message and list buffers alike
constexpr uint32_t kScheduleBytes = 3136;

// Bytes the last successful LoadFileToBuffer read; a failed open leaves it as it was.
extern int g_LastReadSize;

// Reads at most `max` bytes of the file (archive member or plain file) into `buffer`. A file that does
// not open is reported ("載入 %s 時失敗" and ReportError(1)), the buffer keeps what it held, and the
// result is false.
bool LoadFileToBuffer(const char* name, void* buffer, int max);

// What the interpreter reads: the loaders' own 65,535-byte buffer, or a built-in operand block that a
// menu lends for a while. The size is always what the pointer really holds, so every read is bounded.
extern const uint8_t* g_ScriptBuffer;
extern uint32_t g_ScriptBufferSize;
// The main file's size; an appended file starts there.
extern uint32_t g_ScriptFileSize;
// The message file, or a lent built-in text; likewise with its real size.
extern const uint8_t* g_MessageBuffer;
extern uint32_t g_MessageBufferSize;
extern uint8_t* g_ListBuffer;
extern uint8_t g_ScheduleTable[kScheduleBytes];

// The loaders' own buffers (nullptr before the first load). Menus lend other blocks through
// g_ScriptBuffer and g_MessageBuffer; these stay owned here.
uint8_t* ScriptBufferStorage();
uint8_t* MessageBufferStorage();
// Makes the script buffer (zero-filled) when there is none and points g_ScriptBuffer at it; false
// (after ReportError(0)) when it cannot be had.
bool EnsureScriptBuffer();

void LoadMessageFile(const char* name);
void LoadListFile(const char* name);
// Reads into the script buffer at the address g_ScriptBuffer holds (the start, or behind the main
// file while a file is appended), at most as far as the buffer's end; g_ScriptFileSize = bytes read.
void LoadEventFile(const char* name);
void LoadScheduleFile(const char* name);

// Integer-handle wrappers for the small records: -1 when the file does not open.
int OpenDataFile(const char* name);
int ReadDataFile(int handle, void* buffer, int count);
void CloseDataFile(int handle);

constexpr size_t kSaveBlockBytes = 76;
// The record as it is stored (little-endian) and back.
void EncodeSaveBlock(const SaveBlock& block, uint8_t out[kSaveBlockBytes]);
SaveBlock DecodeSaveBlock(const uint8_t in[kSaveBlockBytes]);
// Whether a record's clock can be a game's (day 2-14, hour 0-23, minute 0-59, weekday 0-6).
bool SaveClockValid(const SaveBlock& block);

// Loads a whole record with a valid clock into g_SaveBlock; anything else leaves it as it was and
// returns false.
bool ReadSaveBlock(const char* name);
// Copies the calendar into the record's clock and replaces the file whole; a failure keeps the old
// file, is reported (the name and ReportError(3)) and returns false.
bool WriteSaveBlock(const char* name);

extern uint8_t g_UnlockFlags;
extern const char* const kUnlockFileName;  // "FLAG0"
bool WriteUnlockFile();
// Whether this run of the program last wrote exactly these bits to the unlock file.
bool UnlockFileHolds(uint8_t flags);

// At exit: frees the message and list buffers the loaders made (never a lent built-in text).
void FreeMessageBuffers();
// The folder's reset (script_state.cpp) frees the script buffer too, or keeps all three zero-filled.
void FreeScriptBuffers();
void ZeroScriptBuffers();

// ---- music ------------------------------------------------------------------------------------------

constexpr int kMusicCount = 44;
extern const int8_t MusicTrackTable[kMusicCount];  // music number -> disc track, -1 silence
extern int g_CurrentTrack;
void PlayMusic(int music);

// The list player's hooks: the list player does nothing, so each returns at once.
void ListHookA();
void ListHookB();
void ListHookC();
void ListHookD();
void ListHookE();
void ListHookF(int mode);

// ---- the interpreter ----------------------------------------------------------------------------

// The interpreter's state (VELUNOR_SCRIPT_STATES); kScriptWaitEnding ends the game's frame loop.
extern std::atomic<ScriptState> g_ScriptState;
// Offset of the next instruction, saved when a run stops on a wait.
extern uint32_t g_ScriptPc;
// The run position while a run goes on (offset into g_ScriptBuffer).
extern uint32_t g_ScriptRunPos;
// Where a picked event returns to: an offset into the script buffer, -1 for none.
extern int32_t g_EventReturnPtr;
extern int32_t g_CurrentArea;
extern int32_t g_CurrentPlace;
extern uint8_t g_TextRotation;
extern int32_t g_AnimStep;
extern int32_t g_SlotHitCount;
extern int32_t g_SlotMissCount;
extern uint8_t g_CounterA;
extern uint8_t g_CounterB;
// The place tour of sub-op 0x1B: bit p = place p visited (21 bits), and the visits of place 17.
extern uint32_t g_VisitedPlaces;
extern int32_t g_VisitCount;
// Bit 7: the Load/Save menu is open and the interpreter stands still.
extern int32_t g_SaveMenuFlags;
constexpr int32_t kSaveMenuOpen = 0x80;

// The last picture name a script used: a built-in name, or the string operand at an offset of the
// script buffer (it names whatever the buffer holds there when it is read). Never a raw pointer into
// the buffer, so a reload cannot leave it dangling.
struct ScriptName {
    const char* builtin = nullptr;
    int32_t offset = -1;
};
extern ScriptName g_LastPictureName;
void SetLastPictureName(const char* builtin);
void SetLastPictureOffset(uint32_t offset);
// The name as it reads now; "" when there is none or the buffer holds no NUL behind the offset.
std::string LastPictureName();

// Most instructions a run may execute in one frame: a circle of jumps without a wait stops there.
constexpr int kInstructionBudget = 100000;
// The budget in force; the fuzzer lowers it so that its circles end sooner.
extern int g_InstructionBudget;

using OpcodeHandler = void (*)(uint32_t& pos);
extern const OpcodeHandler OpcodeTable[script::kOpcodeCount];
extern const OpcodeHandler SubOpTable[script::kSubOpCount];  // nullptr for the empty slots
using WaitStep = void (*)();
extern const WaitStep WaitStateTable[kScriptStateCount];

void GotoLabel(int label);
bool RunScript();
void ScriptTick();
// op 0x31: appends the file behind the main file and leaves the run position at offset 0.
void OpAppendEventFile(const char* name);

// Operand fetch. A read outside the buffer is a script error: it yields 0 and the run stops.
uint32_t FetchScriptByte(uint32_t& pos);
uint32_t FetchScriptWord(uint32_t& pos);
void SkipScriptString(uint32_t& pos);
// The string operand at the position (moved past its NUL), copied out.
std::string FetchScriptString(uint32_t& pos);
int32_t GetScriptVar(uint32_t index);
// A variable operand: its index, checked (an error yields 0 and stops the run).
uint32_t FetchScriptVarIndex(uint32_t& pos);
// A story-flag word operand, checked likewise.
uint32_t FetchScriptFlagIndex(uint32_t& pos);

// Writes the one debug line of a script error at the offset and ends the run as an end byte would.
void ScriptError(uint32_t offset, const char* what);
// Whether the current run or call, or the last one, has met a script error. Every run, every frame's
// step and every label search or lent-block instruction from outside a run starts without one.
bool ScriptFaulted();
// One instruction's handler over a built-in operand block, lent as the script buffer for the call:
// the buffer, its size and the saved position are put back afterwards.
void RunOnLentBlock(void (*op)(uint32_t&), const uint8_t* block, uint32_t size);
// Another interpreter over the same buffer (the opening's) runs under the same error rules: a run
// starts with no error and writes at most one error line.
void BeginScriptRun();
void EndScriptRun();

// ---- the message typewriter -------------------------------------------------------------------------

// Entry number to show, or being shown; 0 none. Callers store it while it is 0 and wait for 0 again.
extern uint32_t g_TextNumber;
// The typewriter's states in table order, {state, step}; the enum and MessageTable come from it.
#define VELUNOR_MESSAGE_STATES(X)          \
    X(kMessageStart, MessageStart)         \
    X(kMessageSpeaker, MessageSpeaker)     \
    X(kMessageTypeChar, MessageTypeChar)   \
    X(kMessageCharDelay, MessageCharDelay) \
    X(kMessageEndWait, MessageEndWait)     \
    X(kMessageScroll, MessageScroll)       \
    X(kMessagePageWait, MessagePageWait)   \
    X(kMessageTimedEnd, MessageTimedEnd)

enum MessageState : int32_t {
#define VELUNOR_MESSAGE_ENUM(state, step) state,
    VELUNOR_MESSAGE_STATES(VELUNOR_MESSAGE_ENUM)
#undef VELUNOR_MESSAGE_ENUM
        kMessageStateCount
};
extern MessageState g_MessageState;
extern uint32_t g_MessageOffset;  // read offset in g_MessageBuffer
extern int32_t g_TextCursor;      // PackedPos of the next character
extern int32_t g_LineStart;       // PackedPos of the current line's start
extern uint8_t g_TextColumn;      // characters on the current line
extern int32_t g_CharDelay;       // ticks between two characters now; 0 as fast as the steps go
extern const int32_t g_DefaultCharDelay;

constexpr int32_t kMessageFirstLine = 0x654D;  // (104, 324)
constexpr int32_t kMessageLastLine = 0x71CD;   // (104, 364)
constexpr int32_t kMessageLineStep = 0x640;    // 20 pixel rows
constexpr int kMessageLineChars = 27;
// A "$" marks an entry only this far into the file.
constexpr uint32_t kMessageSearchBytes = 16383;

constexpr int kSpeakerCount = 16;
// The name plates by speaker digit, CP950; entry 0 is never drawn.
const char* SpeakerName(int digit);

using MessageStep = void (*)();
extern const MessageStep MessageTable[kMessageStateCount];

void MessageTick();
bool FindMessage();
// Two key characters at the read offset as one byte, the first in the high nibble; the offset moves on.
uint8_t ReadKeyByte(uint32_t& offset);
// Moves the read offset on by one byte and returns it.
uint32_t MessageAdvance();
void MessageTypeChar();
bool SaveLoadIconClicked();
// A menu over a waiting text closes: a button still down is the menu's, and the text's click wait
// passes over it until both buttons are up.
void HoldClosingPress();
void ClearMessageWindow();
bool IsMessageIdle();
// The one-line caption buffer: 53 bytes of text and the NUL.
constexpr int kCaptionLineBytes = 53;
extern char g_CaptionLine[kCaptionLineBytes + 1];
// Message n's first line (its speaker digit skipped) up to its CR, cut at 53 bytes; "" when the loaded
// file does not hold it. Returns g_CaptionLine.
const char* FetchMessageLine(uint32_t n);
// Op 0x4B: the mode byte whole, and the normal character delay.
void SetMessageMode(uint8_t flags);

// ---- wait states ------------------------------------------------------------------------------------

extern const int32_t BlinkDelays[16];
struct StrollEntry {
    uint8_t position;  // walk position index
    uint8_t mode;      // walk mode
};
extern const StrollEntry StrollList[4];
void AnimCycleChannel0();

void WaitText();
void WaitChoice();
void WaitWalkToEntrance();
void WaitWalkDone();
void WaitAnimEnd();
void WaitTextAnimated();
void WaitListIdle();
void WaitTextBlink();
void WaitWalkSequence();
void WaitEnding();
void WaitClick();
void WaitText12();
void WaitTextStroll();
void WaitTimer();
void WaitIdleClick();
void WaitClickAnimated();

// The opening's idle strip animation, which wait state 15 also runs; its position counters are
// variables 5 and 6.
extern const int32_t IdleStripPositions[8];
extern const int32_t StripIdleDelays[4];
void OpeningIdleAnimate();
void OpeningIdleWait();

// ---- instructions the typewriter and the waits meet --------------------------------------------------

void OpShowText(uint32_t& pos);
void OpSetMessageMode(uint32_t& pos);
void OpCloseMessage(uint32_t& pos);
void OpSetTextNumber(uint32_t& pos);
void OpWaitAsync(uint32_t& pos);
void OpReplayBackToList(uint32_t& pos);

// ---- the folder's state -----------------------------------------------------------------------------

// Every global of the interpreter's folder back to its initial value, as at program start: the
// loaders' buffers and the picture buttons freed. The links the shell installed stay.
void ResetScriptState();
// Tests that run many times: the same, but the loaders' buffers stay allocated, zero-filled as new.
void RewindScriptStateForTest();
// What single files keep to themselves, put back by both.
void ResetLoaderLocals();
void ResetMessageLocals();
void ResetChoiceLocals();
void ResetMenuLocals();
void ResetPickerLocals();
void ResetInterpreterLocals();
