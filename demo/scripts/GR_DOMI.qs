; The gallery's replay of portrait 6: the palette calls and the flashes. The fades and restores
; change no colour; each flash ends on the picture prepared on the hidden page. Each step sets its
; bit in story-flag word 10 before its text.
label 0x06
OpLoadMessageFile "GRPIC.MSG"
OpSetMessageMode 0
OpFadeOut8D
OpDrawOnShown
OpShowPictureFile "GP_ROOM.BMP"
OpFadeIn57
OpFadeOut50
OpFadeIn51
OpRestorePalette10
OpRestorePalette11
OpRestorePalette12
OpRestorePalette13
OpRestorePalette14
OpRestorePalette15
OpRestorePalette38
OpRestorePalette3B
OpRestorePalette3C
OpSetFlags 10, 0x0001
OpShowText 0x0601
; the street prepared on the hidden page and flashed in over the picture window
OpShowPictureFileHidden "GP_DUSK.BMP"
OpFlashWork
OpSetFlags 10, 0x0002
OpShowText 0x0602
; flash A: the room prepared on the hidden page
OpShowPictureFileHidden "GP_ROOM.BMP"
OpFlashA
OpSetFlags 10, 0x0004
OpShowText 0x0603
; flash B ends on a cleared window with the street on the other page, which is then shown
OpShowPictureFileHidden "GP_DUSK.BMP"
OpFlashB
OpShowOtherPage
OpSetFlags 10, 0x0008
OpShowText 0x0604
OpShowPictureFileHidden "GP_ROOM.BMP"
OpFlashB90 0
OpShowOtherPage
OpSetFlags 10, 0x0010
OpShowText 0x0605
OpReplayBackToList
end
