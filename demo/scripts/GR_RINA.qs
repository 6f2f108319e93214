; The gallery's replay of portrait 9: one text, then back to the portraits.
label 0x09
OpLoadMessageFile "GR.MSG"
OpSetMessageMode 0
OpShowText 0x0109
OpReplayBackToList
end
