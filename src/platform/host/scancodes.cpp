/*
 * Maps set-1 scan codes to virtual-key codes by range and by case: Escape, the digit row,
 * backspace, tab, letters from a row table, a few modifiers and F1 to F10; any other code gives 0.
 */
#include "platform/host/scancodes.h"

#include "platform/win32/win32.h"

namespace host {

int VirtualKeyFromScanCode(int scan) {
    // Row by row of the keyboard, as set 1 numbers it.
    static const char kLetters[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
    // Only the low byte counts, so an extended key maps as its plain key: 0x11C becomes 28,
    // VK_RETURN.
    scan &= 0xFF;
    if (scan == 1)
        return VK_ESCAPE;
    if (scan >= 2 && scan <= 10)
        return '1' + (scan - 2);
    if (scan == 11)
        return '0';
    if (scan == 14)
        return 0x08;  // backspace
    if (scan == 15)
        return 0x09;  // tab
    // Scan 30 gives index 14, 'A'. The zeros mark codes inside the letter rows that are not
    // letters, such as 28 and 29, which then reach the switch below.
    if (scan >= 16 && scan < 16 + static_cast<int>(sizeof kLetters) - 1) {
        char c = kLetters[scan - 16];
        if (c)
            return c;
    }
    switch (scan) {
        case 28:
            return VK_RETURN;
        case 29:
            return VK_CONTROL;
        case 42:
        case 54:
            return VK_SHIFT;
        case 56:
            return VK_MENU;
        case 57:
            return VK_SPACE;
        default:
            break;
    }
    if (scan >= 59 && scan <= 68)
        return 0x70 + (scan - 59);  // F1-F10
    return 0;
}

}  // namespace host
