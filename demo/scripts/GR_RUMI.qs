; The gallery's replay of portrait 8: the sprite sets of MA08.BMP and MA32.BMP (all their channels at
; (256, 80)) played, held, paused and stopped over the street. Each step sets its bit in story-flag
; word 12 before its text or wait.
label 0x08
OpLoadMessageFile "GRPIC.MSG"
OpSetMessageMode 0
OpResetAnims
OpDrawOnShown
OpShowPictureFile "GP_DUSK.BMP"
OpCopyShownToHidden
OpLoadSpriteSetMa08
; the first figure plays its 19-step script beside a text
OpAnimPlay 0
Op16SetAnimScriptB 0
OpSetFlags 12, 0x0001
OpShowText 0x0801
; held (its cel drawn, its loop starting there), then paused: still from here on
OpAnimHold 0
OpAnimPause 0
OpSetFlags 12, 0x0002
OpShowText 0x0802
; the second figure plays, then stops; its last cel stays on the page
OpAnimPlay 1
OpSetFlags 12, 0x0004
OpShowText 0x0803
OpAnimStop 1
; every channel reset; MA32's set, its fourth figure playing while a click is awaited
OpResetAnims
OpLoadSpriteSetMa32
OpAnimPlay 3
OpSetFlags 12, 0x0008
Op16AnimClickWait
OpAnimStop 3
OpSetFlags 12, 0x0010
OpShowText 0x0804
OpReplayBackToList
end
