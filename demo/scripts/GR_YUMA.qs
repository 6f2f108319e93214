; The gallery's replay of portrait 0: one text, then back to the portraits.
label 0x00
OpLoadMessageFile "GR.MSG"
OpSetMessageMode 0
OpShowText 0x0100
OpReplayBackToList
end
