// Keyboard scan codes (set 1, as the view's key table is indexed) and their virtual-key codes.
#pragma once

namespace host {

// The virtual-key code of a set-1 scan code, or 0 when it has none we use.
int VirtualKeyFromScanCode(int scan);

}  // namespace host
