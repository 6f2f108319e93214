; The gallery's replay of portrait 4: two pictures that blink while a text runs, two click waits, and
; a jump that lands a few bytes behind its label.
label 0x04
OpLoadMessageFile "GR_TEXT.MSG"
OpSetMessageMode 0
; picture 4 on the shown page's window, picture 5 on the hidden page: the blink shows them in turn,
; with the text typed on both pages
OpShowPicture 4
OpCopyPictureWindow
OpShowPicture 5
OpSetMessageMode 0x80
Op16TextBlink "MAKI_A", "MAKI_B", 0x0600
OpSetMessageMode 0
Op16Nop05
OpNop8A 1
OpNop8B
OpNop8E 1, 2, 3
OpNop8F 4, 5, 6
OpNop95
OpClickWait
Op16IdleClickWait 0
Op16Nop1A
Op16Nop1C
Op16Nop1D
Op16Nop23
; the texts that follow on a page of their own
OpClearDrawPage
; past the label's first instruction: its text is never shown
Op16GotoLabelOffset 0x40, @after
end
label 0x40
OpShowText 0x0601
@after:
OpShowText 0x0602
OpReplayBackToList
end
