; The gallery's replay of portrait 0: texts chosen by the story flags and by the selector. Word 9's
; two low bits are set for the scene and cleared again before it goes back to the portraits.
label 0x00
OpLoadMessageFile "GR_TEXT.MSG"
OpSetMessageMode 0
OpPlayMusic45 9
; nothing happens on these, whatever their operands
OpNop0C
OpSkip4 1, 2, 3, 4
OpNop3E
OpSetFlags 9, 0x0001
OpTextByFlag9 0x0200, 0x0201
; word 6 stays clear: the first text
OpTextByFlag6 0x0202, 0x0203
OpSetFlags 9, 0x0002
OpTextByFlag9Bit1 0x0204, 0x0205
; the selector's low two bits pick one of four
OpTextBySelector 0x0206, 0x0207, 0x0208, 0x0209
OpClearFlags 9, 0x0003
OpReplayBackToList
end
