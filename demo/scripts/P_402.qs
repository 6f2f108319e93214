; Day 2: the day script behind the main file. A new game jumps to its start label.
label 0x96
OpLoadMessageFile "P_MAIN.MSG"
OpLoadSchedule "P_SCHED.DAT"
OpLoadListFile "DEMO.LST"
OpSetCalendar 4, 2, 8, 0, 1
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

; A game saved on day 2 resumes here: the day's files again, the Load/Save icon on, the field.
label 0x9A
OpLoadMessageFile "P_MAIN.MSG"
OpLoadSchedule "P_SCHED.DAT"
OpSetSaveMenu 1
OpResetField
end
