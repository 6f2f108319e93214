; The gallery's replay of portrait 5: the two pages and full-screen pictures by file name. Each step
; sets its bit in story-flag word 9 before its text, so a run can tell where the scene is.
label 0x05
OpLoadMessageFile "GRPIC.MSG"
OpSetMessageMode 0
OpHideCursor
; the room drawn on the hidden page, then that page shown
OpShowPictureFileHidden "GP_ROOM.BMP"
OpShowOtherPage
OpSetFlags 9, 0x0001
OpShowText 0x0501
; the evening street straight onto the shown page
OpDrawOnShown
OpShowPictureFile "GP_DUSK.BMP"
OpSetFlags 9, 0x0002
OpShowText 0x0502
; both pages alike, then the hidden one cleared and shown: a black screen
OpCopyShownToHidden
OpDrawOnHidden
OpClearDrawPage
OpShowOtherPage
OpSetFlags 9, 0x0004
OpShowText 0x0503
; back to the street, its picture window cleared, and the cursor over it
OpShowOtherPage
OpClearPictureWindow
OpShowCursor
OpSetFlags 9, 0x0008
OpShowText 0x0504
OpHideCursor
OpSetFlags 9, 0x0010
OpShowText 0x0505
OpReplayBackToList
end
