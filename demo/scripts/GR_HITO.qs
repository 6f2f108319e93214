; The gallery's replay of portrait 3: one text, then back to the portraits.
label 0x03
OpLoadMessageFile "GR.MSG"
OpSetMessageMode 0
OpShowText 0x0103
OpReplayBackToList
end
