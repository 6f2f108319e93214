; The gallery's replay of portrait 4: one text, then back to the portraits.
label 0x04
OpLoadMessageFile "GR.MSG"
OpSetMessageMode 0
OpShowText 0x0104
OpReplayBackToList
end
