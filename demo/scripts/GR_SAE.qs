; The gallery's replay of portrait 1: one text, then back to the portraits.
label 0x01
OpLoadMessageFile "GR.MSG"
OpSetMessageMode 0
OpShowText 0x0101
OpReplayBackToList
end
