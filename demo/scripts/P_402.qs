; Day 2: the day script behind the main file. A new game jumps to its start label.
label 0x96
OpLoadMessageFile "P_MAIN.MSG"
OpLoadSchedule "P_SCHED.DAT"
OpLoadListFile "DEMO.LST"
OpSetCalendar 4, 2, 10, 0, 1
OpPlayMusic 20
OpSetSaveMenu 1
; Someone waits in the square this morning (the square's first entry is open now): the greeting says so.
OpScheduleTest 0, 0x8E
OpShowText 0x0300
; Each asking takes a fresh copy of what lies under the menu: answered, the menu puts it back, also
; when the question comes again.
@ask:
OpResetRotation
OpChoice 0x0301, 226, 190, 0x90, 0x91

; Look around once more: the question again.
label 0x90
OpShowText 0x0302
OpJumpAppended @ask

; The greeting with the square's hint, then the same question.
label 0x8E
OpShowText 0x0303
OpJumpAppended @ask

; Go out: the field takes over.
label 0x91
OpSetFlags 0, 0x0001
OpResetField
end

; ---- the day's events: the schedule picks them by place and half hour ----
; Each shows its scene and returns behind the place's no-event line, where the place sends the party
; back out of the door.

; The square in the morning (handler 1): the slot branch tells the first meeting of the day from later
; ones in her hours and from visits outside them.
label 0x9E
OpSlotBranch

; The first meeting: she asks the player along, and the walk fills the rest of the day.
label 0x81
OpShowText 0x0400
; The menu takes a fresh copy of the screen under it (the morning's menu took the last one).
OpResetRotation
OpChoiceUnlessLate 0x0410, 226, 190, 0x8A, 0x8B

label 0x8A
OpCountA
OpCountB
OpShowPicture 11
OpCopyPictureWindow
OpShowText 0x0411
OpAdvanceClock 590
; The walk ran until dark: the day is over (label 0xFD) unless the clock says otherwise.
OpEndOfDayCheck
OpReturnFromEvent

label 0x8B
OpShowText 0x0412
OpReturnFromEvent

; Later meetings in her hours, by the selector.
label 0x82
OpShowText 0x0413
OpReturnFromEvent

label 0x83
OpShowText 0x0413
OpReturnFromEvent

label 0x84
OpShowText 0x0413
OpReturnFromEvent

; Outside her hours.
label 0x85
OpShowText 0x0414
OpReturnFromEvent

label 0x86
OpShowText 0x0414
OpReturnFromEvent

label 0x87
OpShowText 0x0414
OpReturnFromEvent

; The square in the afternoon (handler 2).
label 0xA2
OpShowText 0x0401
OpReturnFromEvent

; The shop's three visits (handler 126, from the third label back to the first).
label 0xC7
OpShowText 0x0402
OpReturnFromEvent

label 0xC8
OpShowText 0x0403
OpReturnFromEvent

label 0xC9
OpShowText 0x0404
OpReturnFromEvent

; The church in the evening (handler 8).
label 0xCC
OpShowText 0x0405
OpReturnFromEvent

; The school in the morning (handler 4) and in the afternoon (handler 6).
label 0xAE
OpShowText 0x0406
OpReturnFromEvent

label 0xC0
OpShowText 0x0407
OpReturnFromEvent

; The evening stroll of the fallback row (handler 153): the second visit first.
label 0xCE
OpShowText 0x0408
OpReturnFromEvent

label 0xCF
OpShowText 0x0409
OpReturnFromEvent

; ---- the end of the day ----
; The day is over (the clock checks and the event picker come here). Day 2's day-end label is also its
; resume label, so the day's end marks itself in story-flag word 1 before op 0x40 jumps there.
label 0xFD
OpSetFlags 1, 0x0001
OpDayEnd

; Good night; the clock runs on to the next morning, the next day's card, and the next day's script.
label 0x8F
OpClearFlags 1, 0x0001
OpShowText 0x0500
OpAdvanceClock 840
; The party starts the new day at home.
OpSetWalkerPos 114, 64
OpDayTitle
; The card was drawn on the page now hidden, over the game's frame: the frame and the clock go back
; on it whole (a clock advance of nothing draws the status panel on the page drawn on; a picture
; would leave the status strip's first columns as the card left them), then the shown page's play
; area, and the picture window is cleared for the morning.
OpDrawOnHidden
OpAdvanceClock 0
OpCopyShownToHidden
OpClearPictureWindow
OpNewDay
OpLoadEventFiles "P_403.DAT", "P_MAIN.DAT"
end

; A game saved on day 2 resumes here: the day's files again, the Load/Save icon on, the field. The
; day's end comes here too, and goes on to the night.
label 0x9A
OpGotoIfFlags 1, 0x0001, 0x8F
; The load drew the frame and the clock on the shown page only; the other page still holds the day's
; card, whose black status strip the field's page flips would show every other step. A clock
; advance of nothing draws the status panel there too.
OpDrawOnHidden
OpAdvanceClock 0
OpDrawOnShown
OpLoadMessageFile "P_MAIN.MSG"
OpLoadSchedule "P_SCHED.DAT"
OpSetSaveMenu 1
OpResetField
end
