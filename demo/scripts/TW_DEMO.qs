; The typewriter's demo: a text with a name plate that wraps and breaks a page, a pause, a text that
; closes by itself, and a text whose marker stands at the end of the search window; then the game ends.
label 0x00
OpLoadMessageFile "TW_DEMO.MSG"
OpSetMessageMode 0
OpShowText 0x0001
OpWaitAsync 30
OpShowText 0x0002
OpShowText 0x0003
OpEndGame
end
