; The gallery's replay of portrait 2: a picture shown after a click, a caption flash, a caption card,
; texts, and the window closed and cleared. Word 14's bits mark the steps for whoever watches.
label 0x02
OpLoadMessageFile "GR_TEXT.MSG"
OpSetMessageMode 0
OpPlayMusic45 13
; the picture is drawn on the hidden page; the click wait copies its window to the shown one
OpShowPicture 2
OpShowAndClickWait
OpSetFlags 14, 0x0001
OpCaption 0x0400
OpSetFlags 14, 0x0002
OpCaptionCard 1, 0x0401
OpSetFlags 14, 0x0004
; a text handed to the typewriter, then the wait for it
OpSetTextNumber 0x0402
Op16TextWait
OpShowText96 0x0403
OpCloseMessage
OpClearWindow
OpNop8C 0
OpClearFlags 14, 0x0007
OpReplayBackToList
end
