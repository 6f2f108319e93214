// The menu window (a framed box of text items with a highlight and a save-under), the choice menus
// that scripts and the built-in menus lay out from a message entry and an operand block, and the
// picture buttons of the title menu.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CPicture;

// ---- the menu window --------------------------------------------------------------------------------

constexpr int kMenuSlots = 10;
constexpr int kMenuItemBytes = 80;  // a slot's text with its NUL
constexpr int kChoiceLineBytes = 60;
constexpr int kMenuMaxWidth = 10;
constexpr int kMenuRowPixels = 20;

extern int32_t g_MenuRows;
extern int32_t g_MenuWidth;
extern int32_t g_MenuBoxWidth;   // 8-pixel units: 2 * (width + 1)
extern int32_t g_MenuBoxHeight;  // pixels
extern int32_t g_MenuPos;        // PackedPos of the frame's corner
extern int32_t g_MenuHitLeft, g_MenuHitRight, g_MenuHitTop;
extern int32_t g_MenuSelection;  // 1-based; 0 none; -1 right after the rows were set
extern int32_t g_MenuGrabbed;
extern char g_MenuItemText[kMenuSlots][kMenuItemBytes];
extern int32_t g_MenuItemPos[kMenuSlots];
extern int32_t g_MenuSaveUnderValid;
extern int32_t g_MenuSaveUnderPage;
extern char g_ChoiceLine[kChoiceLineBytes + 1];

extern const uint8_t ChoiceTopOffsets[kMenuSlots + 1];
extern const int32_t ChoiceHeights[kMenuSlots + 1];

void MenuSetRows(int n);
int MenuGetRows();
void MenuSetWidth(int w);
int MenuGetWidth();
void MenuSetBoxWidth(int w);
int MenuGetBoxWidth();
void MenuSetBoxHeight(int h);
int MenuGetBoxHeight();
void MenuSetPos(int32_t pos);
int32_t MenuGetPos();
void MenuSetHitLeft(int v);
void MenuSetHitTop(int v);
void MenuSetHitRight(int v);
int MenuGetHitLeft();
int MenuGetHitTop();
int MenuGetHitRight();
int MenuGetSelection();
void MenuSetGrabbed(int flags);
int MenuGetGrabbed();
// Slot i (0-9) gets the text (cut to fit its slot) and where it is drawn; slot 0 selects item 1.
void MenuSetItem(int i, const char* text, int32_t pos);
// Item k highlighted; k outside 1 to the item count highlights nothing.
void MenuSelect(int k);
// The page block around the frame, clipped to the page, into g_MenuSaveUnder.
void MenuSaveUnder();
// Puts back exactly the block grabbed, on the page it came from, and frees the grab.
void MenuRestoreUnder();
void MenuDrawFrame();

// The save-under's block as grabbed, in page pixels (empty without a grab).
struct MenuBlock {
    int32_t x, y, w, h;
};
MenuBlock MenuSaveUnderBlock();

// ---- choices ----------------------------------------------------------------------------------------

// The item count and width digits at g_MessageOffset; the offset moves past them.
void ChoiceReadHeader();
// The anchor bytes at the script position (x, then y); the position moves past them.
void ChoiceReadAnchor(uint32_t& pos, int* x, int* y);
// Lays out, grabs (once per reset of the grab flag), draws the frame and the items, sets the hit box
// and clears the highlight. Refuses (a debug line, nothing drawn, false) item counts or widths
// outside 1-10, a box that does not fit the screen, or items that are not in the data.
bool ChoiceLayoutAndDraw(int x, int y);
// One frame of hover and click: true when an item was clicked, with its byte of the operand block.
bool ChoiceHitTest(int* value);

// The day is over (first map from 20:00; second map at 18:30-18:59 and 19:30-19:59): the run jumps
// to label 0xFD and the result is true.
bool EndOfDayCheck();

void OpChoice(uint32_t& pos);            // op 0x5F
void OpChoiceUnlessLate(uint32_t& pos);  // op 0x17
void OpMenuRegrab(uint32_t& pos);        // op 0x1E
void OpResetRotation(uint32_t& pos);     // op 0x2E

// ---- built-in menus ---------------------------------------------------------------------------------

// A menu whose text and operand block live in the program: the text in the choice form, the block
// {anchor x, anchor y, one value per item}.
struct BuiltinMenu {
    const char* text;  // UTF-8; lent to the message buffer as CP950
    uint8_t block[2 + kMenuSlots];
    int blockBytes;
};
extern const BuiltinMenu WalkSpeedMenu;
extern const BuiltinMenu LoadSaveMenu;
extern const BuiltinMenu GalleryMenu;

// One saved level of the message and script buffers with their offsets, the script state and
// variables 5 and 6.
void PushTextContext();
void PopTextContext();
// Points the message and script buffers at the menu's text and block and draws it; g_ScriptPc is
// left on the item values. False when the menu was refused.
bool ChoiceOpenBuiltin(const BuiltinMenu& menu);
// ChoiceOpenBuiltin for a caller that has pushed the text context itself.
bool ChoiceShowBuiltin(const BuiltinMenu& menu);
// Every built-in menu closes here: the background comes back and the buffers are given back.
void ChoiceCloseBuiltin();

// ---- picture buttons --------------------------------------------------------------------------------

constexpr int kChoicePictureMax = 4;
extern std::vector<std::unique_ptr<CPicture>> g_ChoicePictures;
extern int32_t g_ChoiceBoxCount;
extern int32_t g_PictureChoice;
struct ButtonRect {
    int32_t left, top, right, bottom;
};
extern const ButtonRect ChoiceButtonRects[kChoicePictureMax];

void AddChoicePicture(const char* fileName);
void ClearChoicePictures();
void DrawChoiceBox(int count, const char* frameFileName);
int HitTestChoice();
void BlinkChoice();
