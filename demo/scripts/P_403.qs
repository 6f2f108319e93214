; Day 3, the demo's last day: the day script behind the main file. The night of day 2 loads it and
; jumps to its start label.
label 0x96
OpLoadMessageFile "P_MAIN.MSG"
; The tea shop's tale (an appended file of the second town) brings this day's script back by this bit.
OpSetFlags 13, 0x8000
; The schedule stays day 2's, brought to the new day: what was open in the first column is over from
; now on, the afternoon column is spent, and the shared entries of the third column gain a visit (the
; square's meeting of the last day, which day 2 could not pick).
Op16ClearSlotsFromNow 0
Op16ResetCounts 1
Op16BumpCounts 2
OpSetSaveMenu 1
; A player who has seen an ending before is greeted otherwise.
OpGotoUnlessUnlocked 0x01, 0x90
OpShowText 0x0601
OpGoto 0x92

label 0x90
OpShowText 0x0600
OpGoto 0x92

label 0x92
OpShowText 0x0602
OpResetField
end

; ---- the day's event: the square (handler 0, its meeting of the last day) ----
label 0x97
OpCountA
OpCountA
OpCountA
OpGotoByTimeOfDay 0xB1, 0xB2, 0xB3

; In the day: the last talk, and the choice that decides the ending.
label 0xB1
OpShowPicture 12
OpCopyPictureWindow
OpShowText 0x0610
; The menu takes a fresh copy of the screen under it.
OpResetRotation
OpChoiceUnlessLate 0x0611, 226, 190, 0xB4, 0xB5

; Telling her: enough of both counts for the day's good end.
label 0xB4
OpCountA
OpCountA
OpCountA
OpCountA
OpCountA
OpCountA
OpCountB
OpCountB
OpShowText 0x0612
OpGoto 0xB6

label 0xB5
OpShowText 0x0613
OpGoto 0xB6

; The rest of the day goes by together; at its end the day is over.
label 0xB6
OpAdvanceClock 590
OpEndOfDayCheck
OpReturnFromEvent

; A story bit of word 4 (never set in the demo) or the evening: she has gone home.
label 0xB2
OpShowText 0x0614
OpReturnFromEvent

label 0xB3
OpShowText 0x0614
OpReturnFromEvent

; ---- the end of the last day: the ending ----
; Label 0x98 is this day's resume label, so the last day ends through the day-end variant: with bit
; 0x4 of word 0, op 0x40 takes the label one higher when the counts are met.
label 0xFD
OpSetFlags 0, 0x0004
OpDayEnd

; The counts were met: the good ending. The gallery and the music room open from now on.
label 0x99
OpSetUnlockFlags 0x01
OpShowPicture 13
OpCopyPictureWindow
OpShowText 0x0700
OpShowText 0x0701
0x92

; Too few of either count: the quiet ending.
label 0xFA
OpGoto 0xFC

label 0xFC
OpSetUnlockFlags 0x01
OpShowText 0x0702
OpEndGame

; A game saved on day 3 resumes here. The schedule is not saved: day 2's table is brought to this day
; again as the morning did, from the hour the game was saved at.
label 0x98
; The frame and the clock on the page behind the shown one too (as on day 2's resume).
OpDrawOnHidden
OpAdvanceClock 0
OpDrawOnShown
OpLoadMessageFile "P_MAIN.MSG"
OpLoadSchedule "P_SCHED.DAT"
Op16ClearSlotsFromNow 0
Op16ResetCounts 1
Op16BumpCounts 2
OpSetFlags 13, 0x8000
OpSetSaveMenu 1
OpResetField
end
