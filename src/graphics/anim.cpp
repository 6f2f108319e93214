// Sprite-animation channels: loading sheets into channels, the per-frame step of their scripts, and
// the play, hold, stop and pause calls the scripts and scenes make.
#include "graphics/anim.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "display/debug.h"
#include "graphics/graphics.h"
#include "frame/frame.h"

const int32_t AnimDelayChoices[4] = {100, 200, 275, 350};

namespace {

// Script variables hold anything, so every channel number is checked before it indexes a table.
bool Valid(int ch) {
    return ch >= 0 && ch < kAnimChannelCount;
}

AnimPoint FromPacked(int32_t pos) {
    return {(pos % 80) * 8, pos / 80};
}

int FreeChannel() {
    for (int ch = 0; ch < kAnimChannelCount; ++ch)
        if ((g_AnimFlags[ch] & 0x3) == 0)
            return ch;
    return -1;
}

// Everything of a load after the picture is made: cels, position and script.
void SetUpChannel(int ch, const AnimDesc& d) {
    g_AnimCelCount[ch] = static_cast<uint32_t>(d.celCount > 0 ? d.celCount : 0);
    g_AnimPos[ch] = FromPacked(d.screenPos);
    const AnimPoint sheet = FromPacked(d.sheetPos);
    // A script's inline descriptor may ask for 65,535 cels of 65,535 columns: the edges are worked out
    // wide and held to what a cel's rectangle can take (the sheet cuts them to itself). Once a cel
    // starts at the sheet's right edge or has no width, it and every cel after it are empty; the
    // rest are left out, since a cel number past the last cel draws nothing all the same.
    const int64_t w = int64_t{d.celWidth} * 8;
    const int64_t sheetWidth = g_AnimPicture[ch]->GetWidth();
    auto edge = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    for (int j = 0; j < d.celCount; ++j) {
        const int64_t left = sheet.x + j * w;
        g_AnimPicture[ch]->AddCel(edge(left), sheet.y, edge(left + w), edge(int64_t{sheet.y} + d.celHeight));
        if (left >= sheetWidth || w <= 0)
            break;
    }
    g_AnimScriptPos[ch] = g_AnimLoopStart[ch] = d.script;
}

// The picture of a load; false when the object or its file failed (both reported).
bool NewSheet(int ch, const char* file) {
    delete g_AnimPicture[ch];
    g_AnimPicture[ch] = new (std::nothrow) CCelPicture(file, -1);
    if (!g_AnimPicture[ch]) {
        ReportError(kErrOutOfMemory);
        return false;
    }
    if (g_AnimPicture[ch]->IsCreated() != 1) {
        ReportError(kErrFileOpen);
        return false;
    }
    return true;
}

int NoChannel(const char* file) {
    DebugPrint("No free animation channel for %s", file ? file : "(none)");
    return -1;
}

int VarChannel(int k) {
    return g_GraphicsLinks.scriptVars[k];
}

}  // namespace

void ClearStepFlag() {
    g_ListBusy = 0;
}

int AnimLoad(const char* file, const AnimDesc* d) {
    const int ch = FreeChannel();
    if (ch < 0)
        return NoChannel(file);
    if (!d || !NewSheet(ch, file))
        return ch;
    g_AnimFlags[ch] |= kAnimInUse;
    g_AnimCel[ch] = 0;
    g_AnimPicture[ch]->SetKeyIndex(kAnimDefaultKey);
    SetUpChannel(ch, *d);
    return ch;
}

int AnimLoadKeyed(const char* file, const AnimDescKeyed* d) {
    const int ch = FreeChannel();
    if (ch < 0)
        return NoChannel(file);
    // Taken before the sheet loads, so a sheet that fails still holds its channel.
    g_AnimFlags[ch] |= kAnimInUse;
    g_AnimCel[ch] = 0;
    if (!d || !NewSheet(ch, file))
        return ch;
    g_AnimPicture[ch]->SetKeyIndex(d->key == -1 ? -1 : d->key & 0xFF);
    SetUpChannel(ch, d->anim);
    return ch;
}

void AnimReleaseAll() {
    for (CCelPicture*& p : g_AnimPicture) {
        delete p;
        p = nullptr;
    }
    delete g_MenuSaveUnder;
    g_MenuSaveUnder = nullptr;
}

void AnimResetAll() {
    for (int ch = 0; ch < kAnimChannelCount; ++ch) {
        g_AnimCountdown[ch] = 0;
        g_AnimFlags[ch] = 0;
    }
}

void AnimPlay(int ch) {
    // Without a script there is nothing to step through.
    if (Valid(ch) && g_AnimScriptPos[ch])
        g_AnimFlags[ch] |= kAnimPlaying;
}

void AnimHold(int ch) {
    if (!Valid(ch) || !(g_AnimFlags[ch] & kAnimPlaying))
        return;
    // Held on the loop marker, the channel keeps looping from where it looped before: a loop start on
    // the marker itself would send the script back to the marker for ever.
    const AnimScriptEntry* pos = g_AnimScriptPos[ch];
    if (pos && !IsAnimLoopMarker(*pos))
        g_AnimLoopStart[ch] = pos;
    g_AnimCountdown[ch] = 0;
    HideCursorSprite();
    AnimDrawCel(ch);
}

void AnimStop(int ch) {
    if (!Valid(ch))
        return;
    AnimHold(ch);
    g_AnimCountdown[ch] = 0;
    g_AnimFlags[ch] = 0;
}

void AnimPause(int ch) {
    if (!Valid(ch))
        return;
    AnimHold(ch);
    g_AnimFlags[ch] &= ~kAnimPlaying;
    g_AnimCountdown[ch] = 0;
}

void AnimPlayVar0() {
    AnimPlay(VarChannel(0));
}
void AnimPlayVar1() {
    AnimPlay(VarChannel(1));
}
void AnimPlayVar2() {
    AnimPlay(VarChannel(2));
}
void AnimPlayVar3() {
    AnimPlay(VarChannel(3));
}
void AnimPlayVar4() {
    AnimPlay(VarChannel(4));
}
void AnimPlayVar5() {
    AnimPlay(VarChannel(5));
}
void AnimPlayVar6() {
    AnimPlay(VarChannel(6));
}
void AnimStopVar0() {
    AnimStop(VarChannel(0));
}
void AnimStopVar1() {
    AnimStop(VarChannel(1));
}
void AnimStopVar2() {
    AnimStop(VarChannel(2));
}
void AnimStopVar3() {
    AnimStop(VarChannel(3));
}
void AnimStopVar4() {
    AnimStop(VarChannel(4));
}
void AnimStopVar5() {
    AnimStop(VarChannel(5));
}
void AnimStopVar6() {
    AnimStop(VarChannel(6));
}
void AnimPauseVar0() {
    AnimPause(VarChannel(0));
}
void AnimPauseVar1() {
    AnimPause(VarChannel(1));
}
void AnimPauseVar2() {
    AnimPause(VarChannel(2));
}
void AnimPauseVar3() {
    AnimPause(VarChannel(3));
}
void AnimPauseVar4() {
    AnimPause(VarChannel(4));
}
void AnimPauseVar5() {
    AnimPause(VarChannel(5));
}
void AnimPauseVar6() {
    AnimPause(VarChannel(6));
}

void AnimStep() {
    for (int ch = 0; ch < kAnimChannelCount; ++ch) {
        ++g_AnimStepCounter;
        if (!(g_AnimFlags[ch] & kAnimPlaying) || g_AnimCountdown[ch].load() != 0)
            continue;
        const AnimScriptEntry* e = g_AnimScriptPos[ch];
        if (!e)
            continue;
        if (IsAnimLoopMarker(*e)) {
            // A loop start on a marker has no step to take: an end marker stops, a loop marker waits.
            e = g_AnimScriptPos[ch] = g_AnimLoopStart[ch];
            if (!e || IsAnimLoopMarker(*e))
                continue;
        }
        if (IsAnimEndMarker(*e)) {
            // The channel is free; its last cel stays on the page.
            g_AnimFlags[ch] = 0;
            g_AnimCountdown[ch] = 0;
            continue;
        }
        const bool odd = (g_AnimStepCounter & 1) != 0;
        if (e->delay == kAnimVariedDelay || (e->delay == kAnimOptionalStep && odd)) {
            g_AnimCountdown[ch] = AnimDelayChoices[g_AnimStepCounter & 3];
            AnimDrawCel(ch);
        } else if (e->delay != kAnimOptionalStep) {
            g_AnimCountdown[ch] = e->delay;
            AnimDrawCel(ch);
        }
        g_AnimScriptPos[ch] = e + 1;
    }
}

void AnimDrawCel(int ch) {
    if (!Valid(ch))
        return;
    const uint32_t cel = g_AnimCel[ch];
    if (g_AnimPicture[ch] && cel < g_AnimCelCount[ch] && cel <= 0x7FFFFFFFu)
        g_AnimPicture[ch]->BltCel(static_cast<DWORD>(g_AnimPos[ch].x), static_cast<DWORD>(g_AnimPos[ch].y),
                                  static_cast<int>(cel));
    // Never past the count, and a count of 0 keeps the cel at 0.
    g_AnimCel[ch] = cel + 1 >= g_AnimCelCount[ch] ? 0 : cel + 1;
}

void AnimShowCel(int ch) {
    AnimDrawCel(ch);
}

void AnimSetPos(int ch, int32_t pos) {
    if (Valid(ch))
        g_AnimPos[ch] = FromPacked(pos);
}

void AnimMoveBy(int ch, int32_t offset) {
    if (!Valid(ch))
        return;
    const int32_t pos = g_AnimPos[ch].x / 8 + g_AnimPos[ch].y * 80;
    g_AnimPos[ch] = FromPacked(pos + offset);
}

void AnimMoveBack(int ch, int32_t offset) {
    AnimMoveBy(ch, -offset);
}

void AnimSetFlags(int ch, int32_t v) {
    if (Valid(ch))
        g_AnimFlags[ch] = v;
}

void AnimSetCountdown(int ch, int32_t ticks) {
    if (Valid(ch))
        g_AnimCountdown[ch].store(ticks);
}

void AnimSetCelCount(int ch, uint32_t v) {
    if (Valid(ch))
        g_AnimCelCount[ch] = v;
}

void AnimSetScript(int ch, const AnimScriptEntry* p) {
    if (Valid(ch))
        g_AnimLoopStart[ch] = g_AnimScriptPos[ch] = p;
}

void AnimReplaceScript(int ch, const AnimScriptEntry* p) {
    AnimSetScript(ch, p);
}

void AnimSetScriptPos(int ch, const AnimScriptEntry* p) {
    if (Valid(ch))
        g_AnimScriptPos[ch] = p;
}

int32_t AnimGetFlags(int ch) {
    return Valid(ch) ? g_AnimFlags[ch] : 0;
}

int32_t AnimGetCountdown(int ch) {
    return Valid(ch) ? g_AnimCountdown[ch].load() : 0;
}

uint32_t AnimGetCelCount(int ch) {
    return Valid(ch) ? g_AnimCelCount[ch] : 0;
}

const AnimScriptEntry* AnimGetScript(int ch) {
    return Valid(ch) ? g_AnimLoopStart[ch] : nullptr;
}

const AnimScriptEntry* AnimGetScriptStart(int ch) {
    return AnimGetScript(ch);
}

const AnimScriptEntry* AnimGetScriptPos(int ch) {
    return Valid(ch) ? g_AnimScriptPos[ch] : nullptr;
}

bool AnimTickCountdown(int ch) {
    if (!Valid(ch))
        return false;
    DecrementIfNonzero(g_AnimCountdown[ch]);
    return g_AnimCountdown[ch].load() != 0;
}
