; The gallery's replay of portrait 5: one text, then back to the portraits.
label 0x05
OpLoadMessageFile "GR.MSG"
OpSetMessageMode 0
OpShowText 0x0105
OpReplayBackToList
end
