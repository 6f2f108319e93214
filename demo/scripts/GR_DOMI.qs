; The gallery's replay of portrait 6: one text, then back to the portraits.
label 0x06
OpLoadMessageFile "GR.MSG"
OpSetMessageMode 0
OpShowText 0x0106
OpReplayBackToList
end
