; Day 2: the day script behind the main file. A new game jumps to its start label.
label 0x96
OpLoadMessageFile "P_MAIN.MSG"
OpLoadSchedule "P_SCHED.DAT"
OpLoadListFile "DEMO.LST"
OpSetCalendar 4, 2, 10, 0, 1
OpPlayMusic 20
OpSetSaveMenu 1
OpShowText 0x0300
@ask:
OpChoice 0x0301, 226, 190, 0x90, 0x91

; Look around once more: the question again.
label 0x90
OpShowText 0x0302
OpJumpAppended @ask

; Go out: the field takes over.
label 0x91
OpSetFlags 0, 0x0001
OpResetField
end

; ---- the day's events: the schedule picks them by place and half hour ----
; Each shows its scene and returns behind the place's no-event line, where the place sends the party
; back out of the door.

; The square in the morning (handler 1).
label 0x9E
OpShowText 0x0400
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

; A game saved on day 2 resumes here: the day's files again, the Load/Save icon on, the field.
label 0x9A
OpLoadMessageFile "P_MAIN.MSG"
OpLoadSchedule "P_SCHED.DAT"
OpSetSaveMenu 1
OpResetField
end
