; The endings as the gallery replays them: the first ending with its card and text, the second with
; its picture shown after a click; then back to the gallery's menu.
label 0x99
OpLoadMessageFile "GR_TEXT.MSG"
OpSetMessageMode 0
; the whole picture on the hidden page, which is then shown and drawn on
OpShowPicture 6
OpShowOtherPage
OpDrawOnShown
OpSetFlags 14, 0x0001
; the card's page is restored from 16 pixels to the right: its first two columns stay clear
OpCaptionCard 0, 0x0900
OpSetFlags 14, 0x0002
OpShowText96 0x0901
OpClearFlags 14, 0x0003
OpPlayMusic45 2
OpShowPicture 7
OpShowAndClickWait
OpTextAfterCopy 0, 0, 0x0902
OpCloseMessage
OpReplayBackToMenu
end
