; The gallery's replay of portrait 10: a choice over the room, the street drawn where it was, the
; menu's background grabbed again, a second choice that gives back the street; then back to the
; gallery menu. Each step sets its bit in story-flag word 14.
label 0x0A
OpLoadMessageFile "GRPIC.MSG"
OpSetMessageMode 0
OpDrawOnShown
OpShowPictureFile "GP_ROOM.BMP"
OpCopyShownToHidden
OpShowText 0x1001
OpSetFlags 14, 0x0001
OpChoice 0x1010, 0, 40, 0x20, 0x20
label 0x20
OpDrawOnShown
OpShowPictureFile "GP_DUSK.BMP"
OpMenuRegrab
OpSetFlags 14, 0x0002
OpChoice 0x1010, 0, 40, 0x21, 0x21
label 0x21
OpSetFlags 14, 0x0004
OpShowText 0x1002
OpReplayBackToMenu
end
