// The instructions 0x00-0x3F that do more than move the run: the layer, sprite-channel and picture
// loads, the page and palette calls, the texts chosen by the story flags, the selector and the
// rotation, the branches by the clock, and the scripted walk. Every index operand is checked against
// its table before anything is drawn or stored: one out of range is a script error and the run stops.
#include "script/opcodes_low.h"

#include <algorithm>

#include "graphics/anim.h"
#include "graphics/graphics.h"
#include "script/event_mode.h"
#include "script/menu.h"
#include "script/opcodes_high.h"
#include "script/schedule.h"
#include "script/script.h"
#include "script/script_tables.h"
#include "frame/frame.h"

const int WorkIndex[kWorkIndexCount] = {2, 1, 0};

// Days 2-5: 10:00-12:59 and 16:00-17:59; day 6: the morning only; day 7 and later: nothing.
uint8_t SlotBranchMasks[kSlotBranchDays][3] = {
    {0xF0, 0x03, 0x0F}, {0xF0, 0x03, 0x0F}, {0xF0, 0x03, 0x0F},
    {0xF0, 0x03, 0x0F}, {0xF0, 0x03, 0x00}, {0x00, 0x00, 0x00},
};
const uint8_t SlotFirstHitLabels[kSlotFirstHitDays] = {0x81, 0x9D, 0x9C, 0x9A, 0x99};
const uint8_t SlotRepeatLabels[3] = {0x82, 0x83, 0x84};
const uint8_t SlotMissLabels[3] = {0x85, 0x86, 0x87};

namespace {

constexpr int kFirstMaskDay = 2;
constexpr int kLastMaskDay = 7;
constexpr int kSlotsPerDay = 24;

// An index operand that must lie below `count`; out of range it is a script error and yields 0.
uint32_t FetchIndexBelow(uint32_t& pos, uint32_t count, const char* what) {
    const uint32_t at = pos;
    const uint32_t v = FetchScriptByte(pos);
    if (!ScriptFaulted() && v >= count) {
        ScriptError(at, what);
        return 0;
    }
    return v;
}

uint32_t FetchLayer(uint32_t& pos) {
    return FetchIndexBelow(pos, kLayerCount, "layer outside 0-8");
}

bool SecondMap() {
    return (g_SaveBlock.StoryFlags[0] & kFlagSecondMap) != 0;
}

bool FlagSet(int word, uint32_t bit) {
    return (g_SaveBlock.StoryFlags[word] & bit) != 0;
}

// Hands text n to the typewriter and waits for it.
void ShowTextAndWait(uint32_t n) {
    g_TextNumber = n;
    g_ScriptState = kScriptWaitText;
}

// The two words A and B; text B when the flag bit is set.
void TextByFlag(uint32_t& pos, int word, uint32_t bit) {
    const uint32_t a = FetchScriptWord(pos);
    const uint32_t b = FetchScriptWord(pos);
    if (!ScriptFaulted())
        ShowTextAndWait(FlagSet(word, bit) ? b : a);
}

// The ignored byte, then the layer.
uint32_t FetchLayerAfterPad(uint32_t& pos) {
    FetchScriptByte(pos);
    return FetchLayer(pos);
}

// A variable operand's channel number.
int FetchChannel(uint32_t& pos) {
    const uint32_t v = FetchScriptVarIndex(pos);
    return ScriptFaulted() ? -1 : g_ScriptVars[v];
}

}  // namespace

// ---- layers, sprite channels and pictures -----------------------------------------------------------

void OpLoadLayer(uint32_t& pos) {
    const uint32_t record = FetchIndexBelow(pos, kLayerRecordCount, "layer record outside 0-50");
    const uint32_t layer = FetchLayer(pos);
    if (ScriptFaulted())
        return;
    DrawOnHiddenPage();
    LayerLoad(static_cast<int>(layer), &LayerRecords[record]);
    DrawOnShownPage();
}

void OpLoadAnimSheet(uint32_t& pos) {
    const uint32_t sheetAt = pos;
    const uint32_t sheet = FetchIndexBelow(pos, kAnimSheetCount, "animation sheet outside 0-46");
    const uint32_t desc = FetchIndexBelow(pos, kAnimDescCount, "animation descriptor outside 0-52");
    const uint32_t v = FetchScriptVarIndex(pos);
    if (ScriptFaulted())
        return;
    if (!AnimSheetNames[sheet]) {
        ScriptError(sheetAt, "animation sheet row is empty");
        return;
    }
    DrawOnHiddenPage();
    g_ScriptVars[v] = AnimLoadKeyed(AnimSheetNames[sheet], &AnimDescs[desc]);
    DrawOnShownPage();
}

void OpAnimPlay(uint32_t& pos) {
    const int ch = FetchChannel(pos);
    if (!ScriptFaulted())
        AnimPlay(ch);
}

void OpAnimStop(uint32_t& pos) {
    const int ch = FetchChannel(pos);
    if (!ScriptFaulted())
        AnimStop(ch);
}

void OpAnimPause(uint32_t& pos) {
    const int ch = FetchChannel(pos);
    if (!ScriptFaulted())
        AnimPause(ch);
}

void OpLayerShow(uint32_t& pos) {
    const uint32_t layer = FetchLayerAfterPad(pos);
    if (!ScriptFaulted())
        LayerShow(static_cast<int>(layer));
}

void OpLayerErase(uint32_t& pos) {
    const uint32_t layer = FetchLayerAfterPad(pos);
    if (!ScriptFaulted())
        LayerErase(static_cast<int>(layer));
}

void OpLayerCaptureAndShow(uint32_t& pos) {
    const uint32_t layer = FetchLayerAfterPad(pos);
    if (!ScriptFaulted())
        LayerCaptureAndShow(static_cast<int>(layer));
}

void OpLayerEraseBoth(uint32_t& pos) {
    const uint32_t layer = FetchLayerAfterPad(pos);
    if (!ScriptFaulted())
        LayerEraseBoth(static_cast<int>(layer));
}

void OpShowPicture(uint32_t& pos) {
    const uint32_t at = pos;
    const uint32_t picture = FetchIndexBelow(pos, kPictureNameCount, "picture outside 0-20");
    if (ScriptFaulted())
        return;
    const char* name = PictureNames[picture];
    if (!name) {
        ScriptError(at, "picture row is empty");
        return;
    }
    DrawOnHiddenPage();
    SetLastPictureName(name);
    ShowPicture(name);
    DrawOnShownPage();
}

void OpCopyPictureWindow(uint32_t&) {
    CopyWindowHiddenToShown();
}

void OpClearPictureWindow(uint32_t&) {
    ClearWindowOnShownPage();
}

void OpLoadAnimFile(uint32_t& pos) {
    const uint32_t nameAt = pos;
    const std::string file = FetchScriptString(pos);
    const uint32_t recordAt = pos;
    const uint32_t record = FetchIndexBelow(pos, kAnimRecordCount, "animation record outside 0-24");
    const uint32_t v = FetchScriptVarIndex(pos);
    if (ScriptFaulted())
        return;
    if (!AnimRecords[record].script) {
        ScriptError(recordAt, "animation record row is empty");
        return;
    }
    DrawOnHiddenPage();
    SetLastPictureOffset(nameAt);
    g_ScriptVars[v] = AnimLoad(file.c_str(), &AnimRecords[record]);
    DrawOnShownPage();
}

void OpLoadSpriteSetMa08(uint32_t&) {
    LoadSpriteSetMa08();
}

void OpShowPictureFileHidden(uint32_t& pos) {
    DrawOnHiddenPage();
    OpShowPictureFile(pos);
}

// ---- pages, work surfaces, palette and cursor --------------------------------------------------------

void OpDrawOnHidden(uint32_t&) {
    DrawOnHiddenPage();
}

void OpDrawOnShown(uint32_t&) {
    DrawOnShownPage();
}

void OpGrabToWork(uint32_t& pos) {
    const uint32_t i = FetchIndexBelow(pos, kWorkIndexCount, "work surface operand outside 0-2");
    if (!ScriptFaulted())
        WorkGrabPlayArea(WorkIndex[i]);
}

void OpPutFromWork(uint32_t& pos) {
    const uint32_t i = FetchIndexBelow(pos, kWorkIndexCount, "work surface operand outside 0-2");
    if (!ScriptFaulted())
        WorkRestore(WorkIndex[i], 0, 640, 480);
}

// The palette instructions all set the game palette again; their numbers only differ by where the
// scripts were written.
void OpRestorePalette10(uint32_t&) {
    RestorePalette();
}
void OpRestorePalette11(uint32_t&) {
    RestorePalette();
}
void OpRestorePalette12(uint32_t&) {
    RestorePalette();
}
void OpRestorePalette13(uint32_t&) {
    RestorePalette();
}
void OpRestorePalette14(uint32_t&) {
    RestorePalette();
}
void OpRestorePalette15(uint32_t&) {
    RestorePalette();
}
void OpRestorePalette38(uint32_t&) {
    RestorePalette();
}
void OpRestorePalette3B(uint32_t&) {
    RestorePalette();
}
void OpRestorePalette3C(uint32_t&) {
    RestorePalette();
}

void OpShowCursor(uint32_t&) {
    ShowCursorSprite();
}

void OpHideCursor(uint32_t&) {
    HideCursorSprite();
}

// ---- texts ------------------------------------------------------------------------------------------

void OpTextByFlag9(uint32_t& pos) {
    TextByFlag(pos, 9, 0x1);
}

void OpTextByFlag6(uint32_t& pos) {
    TextByFlag(pos, 6, 0x1);
}

void OpTextByFlag9Bit1(uint32_t& pos) {
    TextByFlag(pos, 9, 0x2);
}

void OpTextBySelector(uint32_t& pos) {
    uint32_t texts[4];
    for (uint32_t& t : texts) t = FetchScriptWord(pos);
    if (!ScriptFaulted())
        ShowTextAndWait(texts[g_ScriptVars[7] & 3]);
}

// One more text of the list on each visit, the last one for good once the list has run out.
void OpTextRotate(uint32_t& pos) {
    const uint32_t at = pos;
    const uint32_t k = FetchScriptByte(pos);
    if (ScriptFaulted())
        return;
    if (k == 0) {
        ScriptError(at, "text rotation without texts");
        return;
    }
    const uint32_t pick = std::min<uint32_t>(g_TextRotation, k - 1);
    uint32_t text = 0;
    for (uint32_t i = 0; i < k; ++i) {
        const uint32_t w = FetchScriptWord(pos);
        if (i == pick)
            text = w;
    }
    if (ScriptFaulted())
        return;
    ++g_TextRotation;
    ShowTextAndWait(text);
}

// A first text and a repeat text, in two pairs chosen by the flag. A rotation beyond the pair (left
// by op 0x2F) takes the last text rather than a word behind the operands.
void OpTextPair(uint32_t& pos) {
    uint32_t texts[4];
    for (uint32_t& t : texts) t = FetchScriptWord(pos);
    if (ScriptFaulted())
        return;
    const uint32_t i = std::min<uint32_t>(g_TextRotation + (FlagSet(9, 0x1) ? 2u : 0u), 3u);
    g_TextRotation = 1;
    ShowTextAndWait(texts[i]);
}

// ---- the clock and the place ------------------------------------------------------------------------

void OpEndOfDayCheck(uint32_t&) {
    EndOfDayCheck();
}

void OpGotoByTimeOfDay(uint32_t& pos) {
    const uint32_t l1 = FetchScriptByte(pos);
    const uint32_t l2 = FetchScriptByte(pos);
    const uint32_t l3 = FetchScriptByte(pos);
    if (ScriptFaulted())
        return;
    uint32_t label = l3;
    if (FlagSet(4, 0x1))
        label = l2;
    else if (g_Calendar.Hour >= 10 && g_Calendar.Hour <= 17)
        label = l1;
    GotoLabel(static_cast<int>(label));
}

void OpAdvanceClock(uint32_t& pos) {
    const uint32_t minutes = FetchScriptWord(pos);
    if (!ScriptFaulted())
        AdvanceClock(minutes);
}

void OpEnterPlace(uint32_t& pos) {
    const char* name = PlacePicture(SecondMap() ? 1 : 0, g_CurrentArea);
    if (!name) {
        ScriptError(pos, "area outside the current map's places");
        return;
    }
    EnterPlace(name);
}

// The first meeting of the day in the hours the mask holds, the later ones by the selector, and the
// misses in turn. A day outside the mask table never hits.
void OpSlotBranch(uint32_t&) {
    const int day = g_Calendar.Day;
    const int slot = CurrentHalfHour();
    bool hit = false;
    uint8_t* mask = nullptr;
    if (day >= kFirstMaskDay) {
        mask = SlotBranchMasks[std::min(day, kLastMaskDay) - kFirstMaskDay];
        if (slot >= 1 && slot <= kSlotsPerDay)
            hit = (mask[(slot - 1) / 8] >> ((slot - 1) % 8)) & 1;
    }
    uint8_t label;
    if (hit && g_SlotHitCount == 0) {
        label = SlotFirstHitLabels[day - kFirstMaskDay];  // only days 2-6 have a mask bit
        if (day == 6)
            std::fill(mask, mask + 3, 0);
        ++g_SlotHitCount;
    } else if (hit) {
        const int s = g_ScriptVars[7] & 3;
        label = SlotRepeatLabels[(s == 0 ? 1 : s) - 1];
        ++g_SlotHitCount;
    } else if (day == 6) {
        label = SlotMissLabels[1];
    } else {
        const int32_t misses = std::clamp<int32_t>(g_SlotMissCount, 0, 2);
        label = SlotMissLabels[misses];
        g_SlotMissCount = misses < 2 ? misses + 1 : 2;
    }
    GotoLabel(label);
}

// ---- the scripted walk ------------------------------------------------------------------------------

void OpWalkTo(uint32_t& pos) {
    const uint32_t party = FetchScriptWord(pos);
    const uint32_t positionAt = pos;
    const uint32_t position = FetchScriptByte(pos);
    const uint32_t mode = FetchScriptByte(pos);
    const uint32_t text = FetchScriptWord(pos);
    if (ScriptFaulted())
        return;
    const bool second = SecondMap();
    // The places where the party is already where the walk would take it.
    const int32_t special = second ? 4 : 17;
    if (static_cast<int32_t>(position) == special && g_CurrentArea == special && g_CurrentPlace == special) {
        if (second && g_Calendar.Day == 10)
            g_SaveBlock.StoryFlags[0] |= 0x4;
        else
            ClearWindowOnShownPage();
        return;
    }
    uint32_t target = 0;
    if (!g_ScriptLinks.WalkPositionValue(static_cast<int>(position), &target)) {
        ScriptError(positionAt, "walk position outside the current map's table");
        return;
    }
    *g_ScriptLinks.walkerFlags = static_cast<int32_t>(party);
    g_ScriptLinks.facingHistory[0] = 0;
    DrawOnHiddenPage();
    g_ScriptLinks.SelectMapSet(second ? 1 : 0);
    g_ScriptLinks.SetWalkTargetFromValue(target);
    g_ScriptState = mode == 0 ? kScriptWaitWalkToEntrance : kScriptWaitWalkDone;
    g_TextNumber = text;
}
