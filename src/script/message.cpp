// The message typewriter: finds an entry of the loaded message file, draws the speaker's name plate,
// types the text into the message window one character a step, waits for a click at each page break
// and at the end, and clears g_TextNumber when the entry is done.
//
// Every read goes through what g_MessageBuffer really holds (a menu may have lent a built-in text of a
// few bytes): the end of the data, and the zero fill behind a short file, end a text as its end mark
// would.
#include <cstring>
#include <string>

#include "display/debug.h"
#include "display/state_list.h"
#include "graphics/graphics.h"
#include "platform/win32/codepage.h"
#include "script/script.h"
#include "frame/frame.h"

const int32_t g_DefaultCharDelay = 4;

namespace {

constexpr uint8_t kEntryMarker = '$';
constexpr uint8_t kPageBreak = '&';
constexpr uint8_t kTimedEnd = '%';
constexpr uint8_t kCR = 0x0D;
constexpr uint8_t kLF = 0x0A;
constexpr int32_t kPageBreakTicks = 64;
constexpr int32_t kTimedEndTicks = 63;
constexpr uint32_t kBlankCell = 0xA1 | 0x40 << 8;  // "　": what a lead byte without its partner shows

// The Load/Save icon, screen pixels.
constexpr int32_t kIconRight = 32;
constexpr int32_t kIconTop = 336;
constexpr int32_t kIconBottom = 352;

// g_IconPressHeld: set when the icon answered a press; cleared once the left button is seen up. A held
// button acts on the icon once, and does not go on to dismiss the text the menu was opened over.
// g_ClosingPressHeld: set when a menu over the waiting text closed while a button was down; cleared
// once both buttons are seen up. That press was the menu's (a right click or a click on its cancel
// spot), not a click on the text, which goes on waiting.
// g_ReportedMissing: the last number reported as missing, so a caller that keeps asking gets one line.
#define VELUNOR_MESSAGE_LOCALS(X)        \
    X(bool, g_IconPressHeld, , false)    \
    X(bool, g_ClosingPressHeld, , false) \
    X(uint32_t, g_ReportedMissing, , 0)

VELUNOR_MESSAGE_LOCALS(VELUNOR_STATE_DEFINE)

const char* const kSpeakerNamesUtf8[kSpeakerCount] = {
    "　",           "【ＱＯＲ】", "【奇怪的女孩】", "【信伊】",       "【科茲】",     "【麻紀】",
    "【悠瑪】",     "【亞咪】",   "【露咪】",       "【通行人Ａ】",   "【通行人Ｂ】", "【女性】",
    "【三島姐妹】", "【莎莉】",   "【莎伊】",       "【討壓的傢伙】",
};

uint32_t DataSize() {
    return g_MessageBuffer ? g_MessageBufferSize : 0;
}

// The byte at the offset, or -1 past the data.
int ByteAt(uint32_t offset) {
    return offset < DataSize() ? g_MessageBuffer[offset] : -1;
}

// The byte at the read offset, the offset moved on; -1 (and the offset kept) past the data.
int NextByte() {
    int b = ByteAt(g_MessageOffset);
    if (b >= 0)
        MessageAdvance();
    return b;
}

bool IsKeyChar(int c) {
    return c >= '0' && c <= '?';
}

bool AutoMode() {
    return g_MessageFlags & kMessageAutoAdvance;
}

// A new line below the current one, or with the window full the last line typed over.
void NewLine() {
    if (g_LineStart < kMessageLastLine) {
        g_LineStart += kMessageLineStep;
        g_TextCursor = g_LineStart;
        return;
    }
    g_TextCursor = g_LineStart;
    g_MessageState = kMessageScroll;
}

void PutChar(uint32_t code, int32_t width) {
    SetTextPos(g_TextCursor);
    DrawTextChar(code);
    if (++g_TextColumn < kMessageLineChars) {
        g_TextCursor += width;
        g_MessageState = kMessageCharDelay;
        return;
    }
    g_TextColumn = 0;
    NewLine();
}

// The click wait of the end and of a page break: true when the player has dismissed it.
bool ClickWait() {
    if (g_ClosingPressHeld)
        return false;
    if (g_SaveMenuFlags != 0) {
        if (g_SaveMenuFlags & kSaveMenuOpen)
            return false;
        if (SaveLoadIconClicked()) {
            g_SaveMenuFlags |= kSaveMenuOpen;
            return false;
        }
        if (g_IconPressHeld)
            return false;
    }
    if (g_LeftButton.load()) {
        g_CharDelay = g_DefaultCharDelay;
        return true;
    }
    if (g_RightButton.load()) {
        g_CharDelay = 0;
        return true;
    }
    // The prompt draws once every 20 ticks; each time it does, the next draw shows the other phase.
    bool due = g_CountdownTimers[7].load() == 0;
    BlinkMorePrompt();
    if (due)
        g_MessageFlags ^= kMessageBlinkPhase;
    return false;
}

void MessageStart() {
    if (g_TextNumber == 0)
        return;
    if (FindMessage()) {
        g_ReportedMissing = 0;
        g_MessageState = kMessageSpeaker;
        return;
    }
    // Nothing would ever end a wait for a text that is not there: say so and let the caller go on.
    if (g_ReportedMissing != g_TextNumber)
        DebugPrint("message %04X not found", g_TextNumber & 0xFFFF);
    g_ReportedMissing = g_TextNumber;
    g_TextNumber = 0;
}

void MessageSpeaker() {
    g_CountdownTimers[3] = g_CharDelay;
    int digit = ByteAt(g_MessageOffset);
    g_TextCursor = g_LineStart;
    g_TextColumn = 0;
    g_MessageState = kMessageTypeChar;
    // A byte that is no speaker digit is left to be typed: the page has no plate.
    if (digit < '0' || digit > '?')
        return;
    MessageAdvance();
    if (digit == '0')
        return;
    int len = DrawShadowText(SpeakerName(digit - '0'), g_LineStart);
    // A full-width space after the plate.
    g_TextCursor = g_LineStart + len + 2;
    g_TextColumn = static_cast<uint8_t>((len + 2) / 2);
}

void MessageCharDelay() {
    if (g_CharDelay == 0) {
        g_MessageState = kMessageTypeChar;
        return;
    }
    if (!AutoMode() && g_RightButton.load()) {
        g_CharDelay = 0;
        g_MessageState = kMessageTypeChar;
        return;
    }
    if (g_CountdownTimers[3].load() != 0)
        return;
    g_CountdownTimers[3] = g_CharDelay;
    g_MessageState = kMessageTypeChar;
}

void MessageEndWait() {
    if (!ClickWait())
        return;
    g_TextNumber = 0;
    g_MessageState = kMessageStart;
    ClearMessageWindow();
}

void MessageScroll() {
    ScrollMessageWindow();
    g_TextColumn = 0;
    g_MessageState = kMessageTypeChar;
}

void MessagePageWait() {
    if (AutoMode()) {
        if (g_CountdownTimers[3].load() != 0)
            return;
        g_CharDelay = g_DefaultCharDelay;
    } else if (!ClickWait()) {
        return;
    }
    g_MessageState = kMessageSpeaker;
    ClearMessageWindow();
    g_LineStart = kMessageFirstLine;
}

void MessageTimedEnd() {
    if (g_CountdownTimers[3].load() != 0)
        return;
    ClearMessageWindow();
    g_TextNumber = 0;
    g_MessageState = kMessageStart;
}

}  // namespace

const MessageStep MessageTable[kMessageStateCount] = {
#define VELUNOR_MESSAGE_STEP(state, step) step,
    VELUNOR_MESSAGE_STATES(VELUNOR_MESSAGE_STEP)
#undef VELUNOR_MESSAGE_STEP
};

const char* SpeakerName(int digit) {
    static std::string names[kSpeakerCount];
    if (digit < 0 || digit >= kSpeakerCount)
        return "";
    if (names[digit].empty())
        names[digit] = codepage::Utf8ToCp950(kSpeakerNamesUtf8[digit]);
    return names[digit].c_str();
}

void MessageTick() {
    if (!g_LeftButton.load())
        g_IconPressHeld = false;
    if (!g_LeftButton.load() && !g_RightButton.load())
        g_ClosingPressHeld = false;
    int32_t state = g_MessageState;
    if (state < 0 || state >= kMessageStateCount) {
        DebugPrint("typewriter state %d does not exist", state);
        g_MessageState = kMessageStart;
        return;
    }
    MessageTable[state]();
}

uint8_t ReadKeyByte(uint32_t& offset) {
    int hi = ByteAt(offset), lo = ByteAt(offset + 1);
    offset += 2;
    return static_cast<uint8_t>(((hi < 0 ? 0 : hi) & 0x0F) << 4 | ((lo < 0 ? 0 : lo) & 0x0F));
}

bool FindMessage() {
    if (g_TextNumber == 0)
        return false;
    const uint32_t want = g_TextNumber & 0xFFFF;
    const uint32_t size = DataSize();
    const uint32_t window = size < kMessageSearchBytes ? size : kMessageSearchBytes;
    for (uint32_t at = 0; at < window; ++at) {
        // Straight to the next "$": a text that is not there is a pass over the whole window.
        const void* marker = std::memchr(g_MessageBuffer + at, kEntryMarker, window - at);
        if (!marker)
            break;
        at = static_cast<uint32_t>(static_cast<const uint8_t*>(marker) - g_MessageBuffer);
        // Four key characters wholly inside the data, or this "$" marks nothing.
        if (at + 4 >= size || !IsKeyChar(g_MessageBuffer[at + 1]) || !IsKeyChar(g_MessageBuffer[at + 2]) ||
            !IsKeyChar(g_MessageBuffer[at + 3]) || !IsKeyChar(g_MessageBuffer[at + 4]))
            continue;
        uint32_t key = at + 1;
        uint32_t hi = ReadKeyByte(key);
        uint32_t lo = ReadKeyByte(key);
        if ((hi << 8 | lo) == want) {
            // The CR LF after the key is skipped unread.
            g_MessageOffset = key + 2;
            g_LineStart = kMessageFirstLine;
            g_TextColumn = 0;
            return true;
        }
        at = key - 1;
    }
    return false;
}

uint32_t MessageAdvance() {
    return ++g_MessageOffset;
}

void MessageTypeChar() {
    SetTextColours(255, 0);
    int b = NextByte();
    if (b <= 0) {
        // The end of the data, or the zero fill behind it: the end mark.
        g_MessageState = kMessageEndWait;
        return;
    }
    if (b == kPageBreak) {
        // The CR LF behind it, as far as the data goes.
        for (int i = 0; i < 2; ++i) NextByte();
        if (AutoMode())
            g_CountdownTimers[3] = kPageBreakTicks;
        g_MessageState = kMessagePageWait;
        return;
    }
    if (b == kTimedEnd) {
        g_CountdownTimers[3] = kTimedEndTicks;
        g_MessageState = kMessageTimedEnd;
        return;
    }
    if (b > 0x7F) {
        int second = NextByte();
        // A lead byte that ends the data has no partner to join.
        uint32_t code =
            second < 0 ? kBlankCell : static_cast<uint32_t>(b) | static_cast<uint32_t>(second) << 8;
        PutChar(code, 2);
        return;
    }
    if (b >= 0x20) {
        PutChar(static_cast<uint32_t>(b), 1);
        return;
    }
    if (b == kCR && ByteAt(g_MessageOffset) == kLF) {
        MessageAdvance();
        int next = ByteAt(g_MessageOffset);
        if (next == kEntryMarker || next <= 0) {
            g_MessageState = kMessageEndWait;  // the offset stays on the next entry's "$"
            return;
        }
        NewLine();
        return;
    }
    // Any other control byte is not part of a text: passed over.
}

bool SaveLoadIconClicked() {
    if (!g_LeftButton.load()) {
        g_IconPressHeld = false;
        return false;
    }
    int32_t x = g_IconPointerX.load(), y = g_IconPointerY.load();
    if (g_IconPressHeld || x >= kIconRight || y < kIconTop || y >= kIconBottom)
        return false;
    g_IconPressHeld = true;
    *g_ScriptLinks.saveLoadState = kSaveLoadOpen;
    return true;
}

void HoldClosingPress() {
    g_ClosingPressHeld = g_LeftButton.load() || g_RightButton.load();
}

void ClearMessageWindow() {
    g_CountdownTimers[7] = 0;
    g_MessageFlags &= static_cast<uint8_t>(~kMessageBlinkPhase);
    if (g_MessageFlags & kMessageBothPages) {
        DrawOnHiddenPage();
        ClearMessageArea();
        DrawOnShownPage();
    }
    ClearMessageArea();
}

bool IsMessageIdle() {
    return g_TextNumber == 0;
}

void SetMessageMode(uint8_t flags) {
    g_MessageFlags = flags;
    g_CharDelay = g_DefaultCharDelay;
}

void ResetMessageLocals() {
    VELUNOR_MESSAGE_LOCALS(VELUNOR_STATE_RESET)
}

const char* FetchMessageLine(uint32_t n) {
    g_CaptionLine[0] = 0;
    g_TextNumber = n;
    const bool found = FindMessage();
    g_TextNumber = 0;
    if (!found)
        return g_CaptionLine;
    uint32_t at = g_MessageOffset + 1;  // past the speaker digit
    int len = 0;
    for (; len < kCaptionLineBytes; ++len, ++at) {
        const int c = ByteAt(at);
        if (c < 0 || c == '\r')
            break;
        g_CaptionLine[len] = static_cast<char>(c);
    }
    // A line cut at the buffer's end is cut before a double-byte character that would lose its second
    // byte there, not through it.
    const int next = ByteAt(at);
    if (len == kCaptionLineBytes && next >= 0 && next != '\r')
        len = static_cast<int>(codepage::WholeCharacterPrefix(std::string_view(g_CaptionLine, len), len));
    g_CaptionLine[len] = 0;
    return g_CaptionLine;
}
