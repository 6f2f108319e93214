; The gallery's replay of portrait 7: layers over the room (record 1 MC01.BMP and record 2 MC02.BMP,
; both keyed on 63) and a work surface. Each step sets its bit in story-flag word 11 before its text.
label 0x07
OpLoadMessageFile "GRPIC.MSG"
OpSetMessageMode 0
OpDrawOnShown
OpShowPictureFile "GP_ROOM.BMP"
OpCopyShownToHidden
; MC01 into layer 0, captured from the shown page and drawn there at the top left
OpLoadLayer56 1, 0
OpLayerCaptureAndShow 0, 0
OpSetFlags 11, 0x0001
OpShowText 0x0701
; erased from both pages, moved to (320, 100) and shown there
OpLayerEraseBoth 0, 0
OpLayerMove 0, 8040
OpLayerShow 0, 0
OpSetFlags 11, 0x0002
OpShowText 0x0702
; erased; MC02 into layer 1, the two swapped: layer 0 now shows MC02 at the top left
OpLayerErase 0, 0
OpLoadLayer56 2, 1
Op16SwapLayers 0, 1
OpLayerShow 0, 0
OpSetFlags 11, 0x0004
OpShowText 0x0703
; the play area kept in a work surface, the page cleared, then the work surface put back
OpGrabToWork 0
OpClearDrawPage
OpSetFlags 11, 0x0008
OpShowText 0x0704
OpPutFromWork 0
OpSetFlags 11, 0x0010
OpShowText 0x0705
OpReplayBackToList
end
