; The gallery's replay of portrait 10: one text, then back to the portraits.
label 0x0A
OpLoadMessageFile "GR.MSG"
OpSetMessageMode 0
OpShowText 0x010A
OpReplayBackToList
end
