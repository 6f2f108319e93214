; Day 2: the day script behind the main file. A new game jumps to its start label.
label 0x96
OpLoadMessageFile "P_MAIN.MSG"
OpLoadSchedule "P_SCHED.DAT"
OpLoadListFile "DEMO.LST"
OpSetCalendar 4, 2, 8, 0, 1
OpPlayMusic 20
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
