; The endings as the gallery replays them: a short ending, then back to the portraits.
label 0x99
OpLoadMessageFile "GR.MSG"
OpSetMessageMode 0
OpShowText 0x0199
OpReplayBackToList
end
