// What the field needs of pieces that are not built yet: the message typewriter's variables and the
// save/load icon test, the menu window and its choice menus, the text context of the in-game menus,
// and the costume bits. Declared here under their own names; not_built_yet.cpp holds the least
// bodies, to be replaced by the real ones.
#pragma once

#include <cstdint>

// The typewriter: the entry to type (0 = none), the text offset, the character delays.
extern int32_t g_TextNumber;
extern uint32_t g_MessageOffset;
extern int32_t g_CharDelay;
extern int32_t g_DefaultCharDelay;
// A left click on the Load/Save icon (icon pointer x < 32, y 336-351).
bool SaveLoadIconClicked();

// The menu window and the choice menus.
void MenuSetGrabbed(int flags);
void ChoiceReadHeader();
void ChoiceReadAnchor(uint32_t& pos, int* x, int* y);
// Leaves `pos` on the first per-item byte.
void ChoiceLayoutAndDraw(int x, int y, uint32_t& pos);
// True on a click on an item, with the item's byte.
bool ChoiceHitTest(uint8_t* value);
void MenuRestoreUnder();

// The one saved level of the message and script buffers for a menu that borrows them.
void PushTextContext();
void PopTextContext();

// The costume bits that choose the companion's picture.
extern uint8_t g_CostumeFlags;
