; The gallery's replay of portrait 9: animations loaded by file name from GP_CELS.BMP (key 162),
; drawn cel by cel on either page, moved, played, and one run to its end. Each step sets its bit in
; story-flag word 13 before its text or wait.
label 0x09
OpLoadMessageFile "GRPIC.MSG"
OpSetMessageMode 0
OpResetAnims
OpDrawOnShown
OpShowPictureFile "GP_ROOM.BMP"
OpCopyShownToHidden
; row A as animation record 8 cuts it: three cels of 80 x 48 at (144, 80), in variable 0
OpLoadAnimFile "GP_CELS.BMP", 8, 0
; cel 0 on the hidden page, cel 1 on the shown one, cel 2 on the hidden page 160 pixels right;
; then the hidden page shown
Op16AnimDrawCel 0, 0
Op16AnimDrawCel1F 0
Op16AnimDrawOffset 0, 0, 20
OpShowOtherPage
OpSetFlags 13, 0x0001
OpShowText 0x0901
; moved 100 rows down, cel 0 drawn there on the shown page
OpAnimMoveBy 0, 8000
Op16AnimDrawCel1F 0
OpSetFlags 13, 0x0002
OpShowText 0x0902
; row B from inline descriptors: four cels of 64 x 64 at (400, 200), and the same file at (480, 200)
OpLoadAnimRecord "GP_CELS.BMP", 4, 8, 64, 3840, 0, 16050, 11, 1
OpLoadAnimRecordSameFile 4, 8, 64, 3840, 0, 16060, 11, 2
OpAnimPlay 1
OpAnimPlay 2
OpSetFlags 13, 0x0004
OpShowText 0x0903
; both stopped; row A given the three-step script that ends, played, and its end awaited
OpAnimStop 1
OpAnimStop 2
Op16ResetAnimStep
Op16SetAnimScriptA 0
OpAnimPlay 0
Op16WaitAnimEnd
OpSetFlags 13, 0x0008
OpShowText 0x0904
OpReplayBackToList
end
