; The gallery's replay of portrait 1: texts that rotate from visit to visit. A rotation of two texts
; shows the first, then the second for good; the pair shows its first text on a fresh rotation, and
; with bit 0x1 of word 9 set the last of its four.
label 0x01
OpLoadMessageFile "GR_TEXT.MSG"
OpSetMessageMode 0
OpNop4C 0x0001, 0x0002
OpNop4D 0x0003, 0x0004
OpResetRotation
OpTextRotate 0x0300, 0x0301
OpTextRotate 0x0300, 0x0301
OpTextRotate 0x0300, 0x0301
OpResetRotation
OpTextPair 0x0302, 0x0303, 0x0304, 0x0305
OpSetFlags 9, 0x0001
OpTextPair 0x0302, 0x0303, 0x0304, 0x0305
OpClearFlags 9, 0x0001
OpNop6E
OpReplayBackToList
end
