; The gallery's replay of portrait 2: one text, then back to the portraits.
label 0x02
OpLoadMessageFile "GR.MSG"
OpSetMessageMode 0
OpShowText 0x0102
OpReplayBackToList
end
