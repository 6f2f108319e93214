// The interpreter's globals, each with its initial value, and the reset that puts them back.
#include "display/state_list.h"
#include "script/event_mode.h"
#include "script/menu.h"
#include "script/opcodes_high.h"
#include "script/schedule.h"
#include "script/script.h"

// The clock reads month 4, day 1, 6:00, weekday 0 until a game sets it.
#define VELUNOR_SCRIPT_GLOBALS(X)                                \
    /* the clock, the save record and the interpreter */         \
    X(uint8_t, g_MessageFlags, , 0)                              \
    X(Calendar, g_Calendar, , {4, 1, 6, 0, 0, 0})                \
    X(SaveBlock, g_SaveBlock, , {})                              \
    X(int32_t, g_ScriptVars, [kScriptVarCount], {})              \
    X(std::atomic<ScriptState>, g_ScriptState, , kScriptRunning) \
    X(uint32_t, g_ScriptPc, , 0)                                 \
    X(uint32_t, g_ScriptRunPos, , 0)                             \
    X(int32_t, g_EventReturnPtr, , -1)                           \
    X(int32_t, g_CurrentArea, , 0)                               \
    X(int32_t, g_CurrentPlace, , 0)                              \
    X(uint8_t, g_TextRotation, , 0)                              \
    X(int32_t, g_AnimStep, , 0)                                  \
    X(int32_t, g_SlotHitCount, , 0)                              \
    X(int32_t, g_SlotMissCount, , 0)                             \
    X(uint8_t, g_CounterA, , 0)                                  \
    X(uint8_t, g_CounterB, , 0)                                  \
    X(uint32_t, g_VisitedPlaces, , 0)                            \
    X(int32_t, g_VisitCount, , 0)                                \
    X(int32_t, g_SaveMenuFlags, , 0)                             \
    X(ScriptName, g_LastPictureName, , {})                       \
    /* the interpreter's budget */                               \
    X(int, g_InstructionBudget, , kInstructionBudget)            \
    /* the event mode */                                         \
    X(EventModeState, g_EventModeState, , kEventEnterArea)       \
    /* the loaders' buffers and tables */                        \
    X(int, g_LastReadSize, , 0)                                  \
    X(const uint8_t*, g_ScriptBuffer, , nullptr)                 \
    X(uint32_t, g_ScriptBufferSize, , 0)                         \
    X(uint32_t, g_ScriptFileSize, , 0)                           \
    X(const uint8_t*, g_MessageBuffer, , nullptr)                \
    X(uint32_t, g_MessageBufferSize, , 0)                        \
    X(uint8_t, g_ScheduleTable, [kScheduleBytes], {})            \
    X(uint8_t, g_UnlockFlags, , 0)                               \
    /* the typewriter */                                         \
    X(uint32_t, g_TextNumber, , 0)                               \
    X(MessageState, g_MessageState, , kMessageStart)             \
    X(uint32_t, g_MessageOffset, , 0)                            \
    X(int32_t, g_TextCursor, , 0)                                \
    X(int32_t, g_LineStart, , 0)                                 \
    X(uint8_t, g_TextColumn, , 0)                                \
    X(int32_t, g_CharDelay, , 0)                                 \
    X(char, g_CaptionLine, [kCaptionLineBytes + 1], {})          \
    /* the menu */                                               \
    X(int32_t, g_MenuRows, , 0)                                  \
    X(int32_t, g_MenuWidth, , 0)                                 \
    X(int32_t, g_MenuBoxWidth, , 0)                              \
    X(int32_t, g_MenuBoxHeight, , 0)                             \
    X(int32_t, g_MenuPos, , 0)                                   \
    X(int32_t, g_MenuHitLeft, , 0)                               \
    X(int32_t, g_MenuHitRight, , 0)                              \
    X(int32_t, g_MenuHitTop, , 0)                                \
    X(int32_t, g_MenuSelection, , 0)                             \
    X(int32_t, g_MenuGrabbed, , 0)                               \
    X(char, g_MenuItemText, [kMenuSlots][kMenuItemBytes], {})    \
    X(int32_t, g_MenuItemPos, [kMenuSlots], {})                  \
    X(int32_t, g_MenuSaveUnderValid, , 0)                        \
    X(int32_t, g_MenuSaveUnderPage, , 0)                         \
    X(char, g_ChoiceLine, [kChoiceLineBytes + 1], {})            \
    /* the picture buttons */                                    \
    X(int32_t, g_ChoiceBoxCount, , 0)                            \
    X(int32_t, g_PictureChoice, , -1)                            \
    /* the higher instructions */                                \
    X(int32_t, g_SavedWalkSpeed, , 0)                            \
    X(char, g_AppendName, [kAppendNameBytes], {})                \
    X(AnimDesc, g_InlineAnimDesc, , {})                          \
    X(uint8_t, g_CostumeFlags, , 0)                              \
    /* the event picker */                                       \
    X(uint8_t, g_EventRun, , 0)                                  \
    X(uint8_t, g_NoEventRun, , 0)                                \
    X(uint8_t, g_SharedLatch, , 0)                               \
    /* the music */                                              \
    X(int, g_CurrentTrack, , -1)

// Expands the global list with VELUNOR_STATE_DEFINE, and both resets below expand the same list
// with VELUNOR_STATE_RESET. A row added to the list therefore gets its initial value here and
// after either reset without a second edit. Several rows start away from zero: g_EventReturnPtr,
// g_PictureChoice and g_CurrentTrack at -1, g_Calendar at its first-day clock, g_ScriptState at
// kScriptRunning and g_InstructionBudget at kInstructionBudget.
VELUNOR_SCRIPT_GLOBALS(VELUNOR_STATE_DEFINE)

// Installed by the shell as the program starts; not state a reset touches.
ScriptLinks g_ScriptLinks = {};

namespace {

// Puts back each module's file-local state, which the global list does not cover. Both resets call
// this last, after the globals are back at their initial values.
void ResetScriptLocals() {
    ResetLoaderLocals();
    ResetMessageLocals();
    ResetChoiceLocals();
    ResetMenuLocals();
    ResetPickerLocals();
    ResetInterpreterLocals();
}

}  // namespace

// Loaded buffers are freed and choice pictures cleared while g_ScriptBuffer and g_MessageBuffer
// still hold their loaded values. Only then does the global list set those pointers back to
// nullptr and their sizes to 0. g_ScriptLinks is not in the list, so it keeps what the shell
// installed.
void ResetScriptState() {
    FreeScriptBuffers();
    ClearChoicePictures();
    VELUNOR_SCRIPT_GLOBALS(VELUNOR_STATE_RESET)
    ResetScriptLocals();
}

// Differs from ResetScriptState in two steps: the buffers go through ZeroScriptBuffers instead of
// being freed, and the choice pictures are not cleared. The globals and the module locals are
// reset the same way.
void RewindScriptStateForTest() {
    ZeroScriptBuffers();
    VELUNOR_SCRIPT_GLOBALS(VELUNOR_STATE_RESET)
    ResetScriptLocals();
}
