; The gallery's replay of portrait 7: one text, then back to the portraits.
label 0x07
OpLoadMessageFile "GR.MSG"
OpSetMessageMode 0
OpShowText 0x0107
OpReplayBackToList
end
