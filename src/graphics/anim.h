// Sprite-animation channels: seven channels, each a cel sheet, a page position and a step script that
// the frame loop advances once per frame. Their countdowns are decremented by the tick on the timer
// thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "frame/frame.h"

class CCelPicture;
class CWorkSurface;

constexpr int kAnimChannelCount = 7;

// ---- step scripts -----------------------------------------------------------------------------------

// One timed step: the cel code (read only to recognise a marker) and the delay in ticks. A script
// ends with one marker entry whose cel code's low 16 bits are 0xFFFF (go on at the loop start) or
// 0xFFFE (the channel stops); its delay is not read.
struct AnimScriptEntry {
    int32_t cel;
    int32_t delay;
};
constexpr int32_t kAnimLoopMarker = 0xFFFF;
constexpr int32_t kAnimEndMarker = 0xFFFE;
constexpr AnimScriptEntry kAnimLoop = {kAnimLoopMarker, 0};
constexpr AnimScriptEntry kAnimEnd = {kAnimEndMarker, 0};
// Delay 100 draws with a varied delay; delay 0 draws with one on odd step counts and is passed over on
// even ones.
constexpr int32_t kAnimVariedDelay = 100;
constexpr int32_t kAnimOptionalStep = 0;

inline bool IsAnimLoopMarker(const AnimScriptEntry& e) {
    return (e.cel & 0xFFFF) == kAnimLoopMarker;
}
inline bool IsAnimEndMarker(const AnimScriptEntry& e) {
    return (e.cel & 0xFFFF) == kAnimEndMarker;
}

// The built-in step scripts the event scripts name by number (and the sprite sets use), each ending
// in the loop marker.
constexpr int kAnimScriptCount = 16;
extern const AnimScriptEntry* const AnimScripts[kAnimScriptCount];
// How many steps each of them has before its marker.
extern const int AnimScriptLengths[kAnimScriptCount];

// ---- descriptors ------------------------------------------------------------------------------------

// A sheet cut into equal cels side by side: cel j is (sx + j w, sy) to (sx + (j + 1) w, sy + h) with
// (sx, sy) from sheetPos, w = celWidth x 8, h = celHeight.
struct AnimDesc {
    int32_t celCount;
    int32_t celWidth;  // in 8-pixel columns
    int32_t celHeight;
    int32_t sheetPos;   // PackedPos of cel 0 in the sheet
    int32_t unused;     // carried by the tables, never read
    int32_t screenPos;  // PackedPos of the channel on the page
    const AnimScriptEntry* script;
};
// The same with the sheet's colour-key palette index in front (-1 for none).
struct AnimDescKeyed {
    int32_t key;
    AnimDesc anim;
};

// ---- channel state ------------------------------------------------------------------------------------

constexpr int32_t kAnimInUse = 0x0001;
constexpr int32_t kAnimPlaying = 0x8000;
constexpr int kAnimDefaultKey = 162;

struct AnimPoint {
    int32_t x, y;
};

extern CCelPicture* g_AnimPicture[kAnimChannelCount];
extern int32_t g_AnimFlags[kAnimChannelCount];
// Each channel's countdown in 16 ms ticks; the game thread stores, the tick decrements if nonzero.
extern TickCountdown g_AnimCountdown[kAnimChannelCount];
extern const AnimScriptEntry* g_AnimLoopStart[kAnimChannelCount];
extern const AnimScriptEntry* g_AnimScriptPos[kAnimChannelCount];
extern uint32_t g_AnimCel[kAnimChannelCount];
extern uint32_t g_AnimCelCount[kAnimChannelCount];
extern AnimPoint g_AnimPos[kAnimChannelCount];
// Counts every channel visit of AnimStep; its low bits choose the varied delays.
extern uint32_t g_AnimStepCounter;
extern const int32_t AnimDelayChoices[4];

// The menu window's save-under: made and used by the menu window, deleted with the channels at exit.
extern CWorkSurface* g_MenuSaveUnder;

// Busy bits of the list animation: set by steps that start a list, cleared every frame right after the
// channel step (the list player itself does nothing, so each such wait lasts one frame).
extern std::atomic<int32_t> g_ListBusy;
void ClearStepFlag();

// ---- loading and freeing --------------------------------------------------------------------------

// Load a sheet into the lowest free channel (key 162, or the descriptor's); the channel is not set
// playing. Returns the channel, or -1 when all seven are in use.
int AnimLoad(const char* file, const AnimDesc* d);
int AnimLoadKeyed(const char* file, const AnimDescKeyed* d);
void AnimReleaseAll();
void AnimResetAll();

// ---- playing (a channel outside 0-6 is ignored by every call) -----------------------------------------

void AnimPlay(int ch);
void AnimHold(int ch);
void AnimStop(int ch);
void AnimPause(int ch);
void AnimPlayVar0();
void AnimPlayVar1();
void AnimPlayVar2();
void AnimPlayVar3();
void AnimPlayVar4();
void AnimPlayVar5();
void AnimPlayVar6();
void AnimStopVar0();
void AnimStopVar1();
void AnimStopVar2();
void AnimStopVar3();
void AnimStopVar4();
void AnimStopVar5();
void AnimStopVar6();
void AnimPauseVar0();
void AnimPauseVar1();
void AnimPauseVar2();
void AnimPauseVar3();
void AnimPauseVar4();
void AnimPauseVar5();
void AnimPauseVar6();
void AnimStep();

// ---- drawing and moving ---------------------------------------------------------------------------

void AnimDrawCel(int ch);
void AnimShowCel(int ch);
void AnimSetPos(int ch, int32_t pos);
void AnimMoveBy(int ch, int32_t offset);
void AnimMoveBack(int ch, int32_t offset);

// ---- accessors --------------------------------------------------------------------------------------

void AnimSetFlags(int ch, int32_t v);
void AnimSetCountdown(int ch, int32_t ticks);
void AnimSetCelCount(int ch, uint32_t v);
void AnimSetScript(int ch, const AnimScriptEntry* p);
void AnimReplaceScript(int ch, const AnimScriptEntry* p);
void AnimSetScriptPos(int ch, const AnimScriptEntry* p);
int32_t AnimGetFlags(int ch);
int32_t AnimGetCountdown(int ch);
uint32_t AnimGetCelCount(int ch);
const AnimScriptEntry* AnimGetScript(int ch);
const AnimScriptEntry* AnimGetScriptStart(int ch);
const AnimScriptEntry* AnimGetScriptPos(int ch);
// The tick's one atomic step on a channel's countdown; returns whether it is still counting (not 0).
bool AnimTickCountdown(int ch);
