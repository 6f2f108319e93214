; The gallery's replay of portrait 3: texts beside a busy list, and the pauses, the long one last.
; Word 14's bits mark where each pause begins and ends. It goes back to the gallery's menu.
label 0x03
OpLoadMessageFile "GR_TEXT.MSG"
OpSetMessageMode 0
OpShowPicture 3
OpCopyPictureWindow
OpListReset 0
OpTextWithListBusy 0x0001, 0x0500
; the wait is for the list, which is idle again in the next frame; the text types on
OpTextWithListBusyWait 0x0001, 0x0501
Op16TextWait
OpSetListBusy 1
OpWaitListIdleClear
OpSkip1 7
OpSkip1b 8
OpNop84
OpNop87 9
OpSetFlags 14, 0x0001
OpWait 30
OpSetFlags 14, 0x0002
Op16Delay60
OpSetFlags 14, 0x0004
Op16ShowAndDelay60
OpSetFlags 14, 0x0008
OpWait200
OpSetFlags 14, 0x0010
OpTextAfterCopy 0, 0, 0x0502
OpClearFlags 14, 0x001F
OpReplayBackToMenu
end
