// The menu window's built-in menus: their texts in the choice form and their operand blocks.
#include "script/menu.h"
#include "script/links.h"

// Walk speed: item values are the walk modes.
const BuiltinMenu WalkSpeedMenu = {"22高速\r\n普通\r\n", {226, 190, 2, 5}, 4};
// Load/Save: item values are the menu's next states.
const BuiltinMenu LoadSaveMenu = {
    "23載　入\r\n儲　存\r\n", {226, 170, kSaveLoadPickLoad, kSaveLoadPickSave}, 4};
// Gallery: pictures or endings.
const BuiltinMenu GalleryMenu = {
    "28　　ＣＧ圖片　　\r\n　　結局欣賞　　\r\n", {0, 0, kGalleryPortraitsEnter, kGalleryEndingStart}, 4};

const ButtonRect ChoiceButtonRects[kChoicePictureMax] = {
    {208, 104, 416, 152},
    {208, 152, 416, 200},
    {208, 200, 416, 248},
    {208, 248, 416, 296},
};
