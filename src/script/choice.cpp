// Choice menus: laid out from a message entry (item count, item width, item lines) and an operand
// block at the script position (anchor x, anchor y, one byte per item), drawn in the menu window and
// answered by a click. Scripts offer them with ops 0x5F and 0x17; the built-in menus lend their own
// text and block to the two buffers.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "display/debug.h"
#include "display/state_list.h"
#include "graphics/graphics.h"
#include "platform/win32/codepage.h"
#include "script/menu.h"
#include "script/script.h"
#include "script/script.h"
#include "frame/frame.h"

namespace {

constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr int kScreenColumns = 80;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

struct ChoiceItems {
    char text[kMenuSlots][kChoiceLineBytes + 1];
    uint32_t end;  // the offset behind the last item's CR LF
};

// One item line from `off`: read two bytes at a time up to the pair CR LF, at most 60 bytes kept. An
// odd line (its CR LF one byte off the pairs) and an overlong one both end at their own CR LF, so the
// next item starts where it should. False when the data ends before the line does.
bool ReadChoiceLine(uint32_t& off, char* out) {
    const uint8_t* b = g_MessageBuffer;
    const uint32_t size = g_MessageBuffer ? g_MessageBufferSize : 0;
    int len = 0;
    auto keep = [&](uint8_t c) {
        if (len < kChoiceLineBytes)
            out[len++] = static_cast<char>(c);
    };
    for (;;) {
        if (static_cast<uint64_t>(off) + 2 > size) {
            out[len] = '\0';
            return false;
        }
        const uint8_t first = b[off], second = b[off + 1];
        if (first == kCr && second == kLf) {
            off += 2;
            break;
        }
        if (second == kCr && static_cast<uint64_t>(off) + 3 <= size && b[off + 2] == kLf) {
            keep(first);
            off += 3;
            break;
        }
        // A pair is kept whole or not at all, so a double-byte character is never cut in two.
        if (len + 2 <= kChoiceLineBytes) {
            keep(first);
            keep(second);
        }
        off += 2;
    }
    out[len] = '\0';
    return true;
}

bool ReadChoiceItems(int n, ChoiceItems* items) {
    uint32_t off = g_MessageOffset;
    for (int i = 0; i < n; ++i)
        if (!ReadChoiceLine(off, items->text[i]))
            return false;
    items->end = off;
    return true;
}

// ---- the text context ----

struct TextContext {
    const uint8_t* messageBuffer;
    uint32_t messageSize;
    uint32_t messageOffset;
    const uint8_t* scriptBuffer;
    uint32_t scriptSize;
    uint32_t scriptPc;
    ScriptState scriptState;
    // The slot screen keeps its two sprite channels in variables 5 and 6, which a waiting script may
    // be using for its own.
    int32_t var5, var6;
};
#define VELUNOR_CHOICE_LOCALS(X) X(TextContext, g_TextContextStack, , {})
VELUNOR_CHOICE_LOCALS(VELUNOR_STATE_DEFINE)

}  // namespace

// ---- layout -------------------------------------------------------------------------------------

void ChoiceReadHeader() {
    const uint32_t off = g_MessageOffset;
    if (!g_MessageBuffer || static_cast<uint64_t>(off) + 2 > g_MessageBufferSize) {
        // No header in the data: the layout refuses a menu of no items.
        MenuSetRows(0);
        MenuSetWidth(0);
        return;
    }
    MenuSetRows(g_MessageBuffer[off] - 0x30);
    MenuSetWidth(g_MessageBuffer[off + 1] - 0x30);
    g_MessageOffset = off + 2;
}

void ChoiceReadAnchor(uint32_t& pos, int* x, int* y) {
    *x = static_cast<int>(FetchScriptByte(pos));
    *y = static_cast<int>(FetchScriptByte(pos));
}

bool ChoiceLayoutAndDraw(int x, int y) {
    const int n = g_MenuRows, w = g_MenuWidth;
    if (n < 1 || n > kMenuSlots || w < 1 || w > kMenuMaxWidth) {
        DebugPrint("menu refused: %d items of width %d (1-10 each)", n, w);
        return false;
    }
    // The anchor x counts 8-pixel columns from column 39, wrapping at 256 (226 acts as -30).
    const int c = (39 + (x & 0xFF) - w) & 0xFF;
    const int top = (y & 0xFF) + ChoiceTopOffsets[n];
    const int frameW = 16 * (w + 2), frameH = kMenuRowPixels * (n + 1);
    if (8 * c + frameW > kScreenWidth || top + frameH > kScreenHeight) {
        DebugPrint("menu refused: a box of %d x %d at (%d, %d) does not fit the screen", frameW, frameH,
                   8 * c, top);
        return false;
    }
    ChoiceItems items;
    if (!ReadChoiceItems(n, &items)) {
        DebugPrint("menu refused: the text ends before its %d items", n);
        return false;
    }

    MenuSetPos(top * kScreenColumns + c);
    MenuSetBoxHeight(ChoiceHeights[n]);
    MenuSetBoxWidth(2 * (w + 1));
    if (MenuGetGrabbed() == 0) {
        MenuSetGrabbed(1);
        MenuSaveUnder();
    }
    MenuDrawFrame();
    for (int i = 0; i < n; ++i) {
        std::memcpy(g_ChoiceLine, items.text[i], sizeof g_ChoiceLine);
        const int32_t pos = g_MenuPos + 8 * kScreenColumns + 1 + i * kMenuRowPixels * kScreenColumns;
        MenuSetItem(i, g_ChoiceLine, pos);
        DrawTextAt(g_ChoiceLine, pos, 255, 0);
    }
    g_MessageOffset = items.end;
    ShowCursorSprite();
    // The hit box starts 8 pixels right of the texts and ends at the frame's inner right edge.
    MenuSetHitTop(top + 6);
    MenuSetHitLeft(8 * ((c + 2) & 0xFF));
    MenuSetHitRight(g_MenuHitLeft + 16 * w);
    MenuSelect(0);
    return true;
}

bool ChoiceHitTest(int* value) {
    const int x = g_PointerX.load(), y = g_PointerY.load();
    const int n = g_MenuRows >= 1 && g_MenuRows <= kMenuSlots ? g_MenuRows : 0;
    int item = 0;
    if (x >= g_MenuHitLeft && x < g_MenuHitRight && y >= g_MenuHitTop)
        for (int i = 1; i <= n; ++i)
            if (y < g_MenuHitTop + kMenuRowPixels * i) {
                item = i;
                break;
            }
    if (item == 0) {
        if (g_MenuSelection > 0) {
            HideCursorSprite();
            MenuSelect(0);
            ShowCursorSprite();
        }
        return false;
    }
    if (item != g_MenuSelection) {
        HideCursorSprite();
        MenuSelect(item);
    }
    if (g_LeftButton.load()) {
        const uint64_t at = uint64_t{g_ScriptPc} + static_cast<uint64_t>(item - 1);
        if (g_ScriptBuffer && at < g_ScriptBufferSize) {
            // The cursor stays hidden after the choice until its caller shows it.
            HideCursorSprite();
            if (value)
                *value = g_ScriptBuffer[at];
            return true;
        }
    }
    ShowCursorSprite();
    return false;
}

// ---- the script operations ------------------------------------------------------------------------

bool EndOfDayCheck() {
    const bool secondMap = (g_SaveBlock.StoryFlags[0] & kFlagSecondMap) != 0;
    const bool over = secondMap ? g_Calendar.Hour >= 18 && g_Calendar.Minute >= 30 : g_Calendar.Hour >= 20;
    if (over)
        GotoLabel(0xFD);
    return over;
}

void OpChoice(uint32_t& pos) {
    const uint32_t at = pos - 1;
    const uint32_t entry = FetchScriptWord(pos);
    if (ScriptFaulted())
        return;
    // The number is set for the search only: the typewriter never sees it.
    g_TextNumber = static_cast<int32_t>(entry);
    const bool found = FindMessage();
    g_TextNumber = 0;
    if (!found) {
        char what[64];
        std::snprintf(what, sizeof what, "choice entry 0x%04X is not in the message file", entry);
        ScriptError(at, what);
        return;
    }
    ChoiceReadHeader();
    int x = 0, y = 0;
    ChoiceReadAnchor(pos, &x, &y);
    if (ScriptFaulted())
        return;
    const int n = g_MenuRows;
    if (n >= 1 && n <= kMenuSlots && uint64_t{pos} + static_cast<uint64_t>(n) > g_ScriptBufferSize) {
        ScriptError(pos, "choice without its item labels");
        return;
    }
    if (!ChoiceLayoutAndDraw(x, y)) {
        ScriptError(at, "choice menu not shown");
        return;
    }
    // The run stops with the saved position on the first label byte.
    g_ScriptState = kScriptWaitChoice;
}

void OpChoiceUnlessLate(uint32_t& pos) {
    if (EndOfDayCheck())
        return;  // at label 0xFD; the operands are not read
    OpChoice(pos);
}

void OpMenuRegrab(uint32_t&) {
    MenuSetGrabbed(MenuGetGrabbed() & ~1);
    MenuSaveUnder();
}

void OpResetRotation(uint32_t&) {
    MenuSetGrabbed(0);
    g_TextRotation = 0;
}

// ---- built-in menus -----------------------------------------------------------------------------

void PushTextContext() {
    g_TextContextStack = {g_MessageBuffer,      g_MessageBufferSize, g_MessageOffset,
                          g_ScriptBuffer,       g_ScriptBufferSize,  g_ScriptPc,
                          g_ScriptState.load(), g_ScriptVars[5],     g_ScriptVars[6]};
}

void PopTextContext() {
    const TextContext& c = g_TextContextStack;
    g_MessageBuffer = c.messageBuffer;
    g_MessageBufferSize = c.messageSize;
    g_MessageOffset = c.messageOffset;
    g_ScriptBuffer = c.scriptBuffer;
    g_ScriptBufferSize = c.scriptSize;
    g_ScriptPc = c.scriptPc;
    g_ScriptState = c.scriptState;
    g_ScriptVars[5] = c.var5;
    g_ScriptVars[6] = c.var6;
}

bool ChoiceOpenBuiltin(const BuiltinMenu& menu) {
    PushTextContext();
    return ChoiceShowBuiltin(menu);
}

bool ChoiceShowBuiltin(const BuiltinMenu& menu) {
    // Converted once and kept: the message buffer points at it while the menu is open.
    static std::map<const BuiltinMenu*, std::string> texts;
    std::string& text = texts[&menu];
    if (text.empty())
        text = codepage::Utf8ToCp950(menu.text);
    g_MessageBuffer = reinterpret_cast<const uint8_t*>(text.data());
    g_MessageBufferSize = static_cast<uint32_t>(text.size());
    g_MessageOffset = 0;
    g_ScriptBuffer = menu.block;
    g_ScriptBufferSize = static_cast<uint32_t>(menu.blockBytes);
    g_ScriptPc = 0;
    ChoiceReadHeader();
    uint32_t pos = 0;
    int x = 0, y = 0;
    ChoiceReadAnchor(pos, &x, &y);
    const bool shown = ChoiceLayoutAndDraw(x, y);
    g_ScriptPc = pos;
    return shown;
}

void ChoiceCloseBuiltin() {
    MenuRestoreUnder();
    PopTextContext();
}

void ResetChoiceLocals() {
    VELUNOR_CHOICE_LOCALS(VELUNOR_STATE_RESET)
}
