; The gallery's replay of portrait 8: one text, then back to the portraits.
label 0x08
OpLoadMessageFile "GR.MSG"
OpSetMessageMode 0
OpShowText 0x0108
OpReplayBackToList
end
